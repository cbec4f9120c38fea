/*
 * Holds the four attributes of a page command and offers them to loopers in a fixed order. Nothing
 * here runs the command or chooses between the two sources of its value.
 */
#include "ZuBOSheetItemCmd.h"

ZuBOSheetItemCmd::ZuBOSheetItemCmd() = default;

ZuBOSheetItemCmd::ZuBOSheetItemCmd(const QString &tagId, const QString &propertyName,
                                   const QString &propertyValue, bool isUseSheetValue)
    : m_tagID(tagId)
    , m_propertyName(propertyName)
    , m_propertyValue(propertyValue)
    , m_isUseSheetValue(isUseSheetValue)
{
}

ZuBOSheetItemCmd::~ZuBOSheetItemCmd() = default;

void ZuBOSheetItemCmd::LoopFields(FieldsLooper &looper) const
{
    // Each Visit must return true for the next field to be offered; the quoted names are the
    // attribute names in the file.
    looper.Visit(QStringLiteral("TagID"), m_tagID) && looper.Visit(QStringLiteral("PropertyName"), m_propertyName)
        && looper.Visit(QStringLiteral("PropertyValue"), m_propertyValue)
        && looper.Visit(QStringLiteral("IsUseSheetValue"), m_isUseSheetValue);
}

void ZuBOSheetItemCmd::setAll(const QString &tagId, const QString &propertyName, const QString &propertyValue,
                              bool isUseSheetValue)
{
    // Both value fields are stored together, so PropertyValue is kept even when isUseSheetValue is
    // true.
    m_tagID = tagId;
    m_propertyName = propertyName;
    m_propertyValue = propertyValue;
    m_isUseSheetValue = isUseSheetValue;
}
