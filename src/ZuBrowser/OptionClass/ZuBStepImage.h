#pragma once

#include "zubrowser_global.h"
#include "ZuFieldsObject.h"

// One picture of a guide step. Attribute: ImagePath.
class ZUBROWSER_EXPORT ZuBStepImage : public ZuFieldsObject
{
public:
    ZuBStepImage();
    explicit ZuBStepImage(const QString &imagePath);
    ~ZuBStepImage() override;
    ZuBStepImage(const ZuBStepImage &) = delete;
    ZuBStepImage &operator=(const ZuBStepImage &) = delete;

    void LoopFields(FieldsLooper &looper) const override;

    QString imagePath() const { return m_imagePath; }

private:
    QString m_imagePath;
};
