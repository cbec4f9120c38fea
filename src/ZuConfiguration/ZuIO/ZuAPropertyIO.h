#pragma once

#include "zuconfiguration_global.h"
#include "ZuAIO.h"

namespace zuconfiguration {

// An IO that carries properties: their full identifiers, in argument order, and the accept script
// that takes a reply apart. In the document: "AcceptScript" and the list "Propertys" of
// "PropertysChild" elements with the attribute "Id" (absent in older documents: then empty).
class ZUCONFIGURATION_EXPORT ZuAPropertyIO : public ZuAIO
{
public:
    void LoopFields(FieldsLooper &looper) const override;
    void LoopObjectArrays(ArrayLooper fn) const override;

    QString CreateRequestFunction() override;
    QString CreateAcceptFunction() override;
    // Runs the accept script over the package's bytes (values set only without checkOnly) and
    // answers its result as a truth value (undefined is false).
    bool AcceptResultPackage(const ZuIPackage &package, bool checkOnly) override;
    QList<ZuIdentify> GetPropertys() const override;
    QString BuildSlotArguments() override;

    void SetPropertys(const QList<ZuIdentify> &propertys);
    const QString &GetAcceptScript() const { return m_acceptScript; }
    void SetAcceptScript(const QString &script) { m_acceptScript = script; }

protected:
    // The shared fields and "AcceptScript"; false when the looper stopped.
    bool LoopPropertyIOFields(FieldsLooper &looper) const;

private:
    QString FunctionFor(const QString &returnType, const QString &suffix, bool isOut, bool isIn) const;
    QStringList RelativePropertyNames() const;

    QList<ZuIdentify> m_propertys;
    QString m_acceptScript;
};

} // namespace zuconfiguration
