/*
 * Makes things inside one library for use in another: a thrown exception, a singleton filled by a
 * local function and a record returned as its base.
 */
#include "CrossLibProbe.h"
#include "ZuIOException.h"

namespace {
struct Triangle : ProbeShape { int sides() const override { return 3; } };
void registerInLibrary(ZuFactory<ProbeKind, ProbeShape> &factory)
{
    factory.Register<Triangle>(ProbeTriangle);
}
} // namespace

ProbeRecord::~ProbeRecord() = default;

void ProbeRecord::LoopFields(FieldsLooper &looper) const
{
    looper.Visit(QStringLiteral("value"), value);
}

void ProbeThrowIO(const QString &message)
{
    throw ZuIOException(message);
}

ProbeFactory *ProbeFactoryInLibrary()
{
    return &ProbeFactory::Instance(registerInLibrary);
}

ZuFieldsObject *ProbeMakeRecord(int value)
{
    // Ownership passes to the caller.
    auto *record = new ProbeRecord;
    record->value = value;
    return record;
}
