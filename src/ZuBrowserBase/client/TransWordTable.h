#pragma once

#include "zubrowserbase_global.h"

#include <QString>
#include <QStringView>

#include <memory>
#include <vector>

// A map from a piece's text to its translation that only grows, packed for hundreds of thousands
// of short texts: each text and its translation are copied side by side into large blocks owned
// by the table, and an open-addressed index of hashes finds them. So an entry costs its
// characters and a few bytes, not three allocations; growing the index moves only the index; and
// the strings a caller hands in are not kept, so their memory goes back to where it came from.
// Not thread-safe.
class ZUBROWSERBASE_EXPORT TransWordTable
{
public:
    TransWordTable();
    ~TransWordTable();
    TransWordTable(const TransWordTable &) = delete;
    TransWordTable &operator=(const TransWordTable &) = delete;

    // The translation stored under text, or a null string.
    QString value(const QString &text) const;
    // Stores translation under text, replacing what was there.
    void insert(const QString &text, const QString &translation);

    int size() const { return m_size; }

private:
    // Where an entry lies: block and offset of its header (text length, translation length, two
    // units each), followed by the text and the translation.
    struct Slot
    {
        quint32 hash = 0;
        quint32 block = EmptySlot;
        quint32 offset = 0;
    };
    static constexpr quint32 EmptySlot = 0xffffffffu;
    static constexpr int HeaderUnits = 4;
    // Units of a block: 2 MiB. A longer entry gets a block of its own size.
    static constexpr qsizetype BlockUnits = qsizetype(1) << 20;
    static constexpr int InitialSlotBits = 10;

    // The slot holding text, or the empty slot where it would go.
    std::size_t findSlot(const QString &text, quint32 hash) const;
    const char16_t *entryAt(const Slot &slot) const;
    static quint32 lengthAt(const char16_t *units);
    static QStringView translationOf(const char16_t *entry);
    // Copies text and translation into the blocks and points the slot at the copy.
    void store(Slot &slot, const QString &text, const QString &translation);
    void growIndex();
    std::size_t home(quint32 hash) const;

    std::vector<std::unique_ptr<char16_t[]>> m_blocks;
    qsizetype m_blockUsed = 0;
    qsizetype m_blockCapacity = 0;
    std::vector<Slot> m_slots;
    int m_slotBits = 0;
    int m_size = 0;
};
