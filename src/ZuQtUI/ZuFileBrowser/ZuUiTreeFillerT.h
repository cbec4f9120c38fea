#pragma once

#include "ZuIUiTreeFiller.h"

#include <utility>

namespace zufile_browser {

// A tree filler that hands each row to a callable:
//     ZuUiTreeFillerT filler([&](void *parent, const QString &title, unsigned long id, int count) {
//         return handle; });
template <class F>
class ZuUiTreeFillerT : public ZuIUiTreeFiller
{
public:
    explicit ZuUiTreeFillerT(F fillRow)
        : m_fillRow(std::move(fillRow))
    {
    }

    void *FillTreeRow(void *parent, const QString &title, unsigned long id, int fileCount) override
    {
        return m_fillRow(parent, title, id, fileCount);
    }

private:
    F m_fillRow;
};

} // namespace zufile_browser
