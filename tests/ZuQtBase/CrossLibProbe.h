#pragma once

#include "ZuFieldsObject.h"
#include "ZuSingletonFactory.h"

#include <QtCore/qglobal.h>

#if defined(ZU_CROSSLIB_PROBE)
#  define ZU_PROBE_EXPORT Q_DECL_EXPORT
#else
#  define ZU_PROBE_EXPORT Q_DECL_IMPORT
#endif

// A second shared library that throws, fills a singleton and makes records, so the tests can see
// that exceptions, singletons and dynamic_cast work across library boundaries.

struct ProbeShape
{
    virtual ~ProbeShape() = default;
    virtual int sides() const = 0;
};

enum ProbeKind { ProbeTriangle = 3, ProbeSquare = 4 };
using ProbeFactory = ZuSingletonFactory<ProbeKind, ProbeShape>;

struct ZU_PROBE_EXPORT ProbeRecord : ZuFieldsObject
{
    int value = 0;
    ~ProbeRecord() override;
    void LoopFields(FieldsLooper &looper) const override;
};

ZU_PROBE_EXPORT void ProbeThrowIO(const QString &message);
ZU_PROBE_EXPORT ProbeFactory *ProbeFactoryInLibrary();
ZU_PROBE_EXPORT ZuFieldsObject *ProbeMakeRecord(int value);
