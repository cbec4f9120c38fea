/*
 * Draws the key in the default constructor and hands it to the field loop, where reading a stored
 * record replaces it.
 */
#include "CommandData.h"

namespace zudeployer {

CommandData::CommandData()
    : m_key(QUuid::createUuid())
{
}

CommandData::CommandData(const CommandData &other) = default;

CommandData &CommandData::operator=(const CommandData &other) = default;

CommandData::~CommandData() = default;

void CommandData::LoopFields(FieldsLooper &looper) const
{
    looper.Visit(QStringLiteral("key"), m_key);
}

} // namespace zudeployer
