/*
 * Looks a text up by hash, probing the index slot by slot and comparing the full text in the block
 * a slot points to. Lookup and insertion share this search, which ends at a match or at the first
 * empty slot, so insertion has to keep slots empty. Replacing a translation writes a new entry and
 * redirects its slot; growing rebuilds the index alone.
 */
#include "TransWordTable.h"

#include <QHash>

#include <cstring>

TransWordTable::TransWordTable()
    : m_slots(std::size_t(1) << InitialSlotBits)
    , m_slotBits(InitialSlotBits)
{
}

TransWordTable::~TransWordTable() = default;

// A valid index only while m_slots holds exactly 2^m_slotBits slots: 10 bits give a shift of 22
// and results from 0 to 1023.
std::size_t TransWordTable::home(quint32 hash) const
{
    // Fibonacci hashing: the top bits of the product depend on every bit of the hash.
    return std::size_t((hash * 2654435769u) >> (32 - m_slotBits));
}

const char16_t *TransWordTable::entryAt(const Slot &slot) const
{
    return m_blocks[slot.block].get() + slot.offset;
}

quint32 TransWordTable::lengthAt(const char16_t *units)
{
    quint32 length;
    // Copied out, not read through a cast pointer: an entry of 4 + 3 + 4 = 11 units puts the next
    // one at offset 11, which is not aligned for a quint32.
    std::memcpy(&length, units, sizeof length);
    return length;
}

QStringView TransWordTable::translationOf(const char16_t *entry)
{
    return QStringView(entry + HeaderUnits + lengthAt(entry), qsizetype(lengthAt(entry + 2)));
}

std::size_t TransWordTable::findSlot(const QString &text, quint32 hash) const
{
    const std::size_t mask = m_slots.size() - 1;
    const auto length = quint32(text.size());
    for (std::size_t i = home(hash);; i = (i + 1) & mask) {
        const Slot &slot = m_slots[i];
        if (slot.block == EmptySlot)
            return i;
        if (slot.hash != hash)
            continue;
        const char16_t *entry = entryAt(slot);
        // The length test keeps memcmp inside the stored text and stops "ab" from matching the
        // start of "abc".
        if (lengthAt(entry) == length
            && std::memcmp(entry + HeaderUnits, text.utf16(), length * sizeof(char16_t)) == 0)
            return i;
    }
}

QString TransWordTable::value(const QString &text) const
{
    const Slot &slot = m_slots[findSlot(text, qHash(text))];
    if (slot.block == EmptySlot)
        return QString();
    return translationOf(entryAt(slot)).toString();
}

void TransWordTable::insert(const QString &text, const QString &translation)
{
    const quint32 hash = qHash(text);
    std::size_t index = findSlot(text, hash);
    if (m_slots[index].block != EmptySlot) {
        if (translationOf(entryAt(m_slots[index])) == translation)
            return;
        // A new translation: the entry is written again; the old copy stays unused.
        store(m_slots[index], text, translation);
        return;
    }
    // Half full at most, so that a search meets an empty slot soon.
    if (std::size_t(m_size + 1) * 2 > m_slots.size()) {
        // With 1024 slots the 513th text gives 513 * 2 = 1026, so the index doubles first; the
        // slot found before is then stale.
        growIndex();
        index = findSlot(text, hash);
    }
    m_slots[index].hash = hash;
    store(m_slots[index], text, translation);
    ++m_size;
}

// Sets only where the entry lies; slot.hash is the caller's to fill in.
void TransWordTable::store(Slot &slot, const QString &text, const QString &translation)
{
    const qsizetype units = HeaderUnits + text.size() + translation.size();
    if (m_blocks.empty() || m_blockUsed + units > m_blockCapacity) {
        m_blockCapacity = qMax(BlockUnits, units);
        // Left uninitialised: every unit is written before it is read.
        m_blocks.emplace_back(new char16_t[std::size_t(m_blockCapacity)]);
        m_blockUsed = 0;
    }
    // A 3-unit text with a 5-unit translation takes 12 units: lengths at 0 and 2, text at 4,
    // translation at 7.
    char16_t *entry = m_blocks.back().get() + m_blockUsed;
    const auto textLength = quint32(text.size());
    const auto translationLength = quint32(translation.size());
    std::memcpy(entry, &textLength, sizeof textLength);
    std::memcpy(entry + 2, &translationLength, sizeof translationLength);
    std::memcpy(entry + HeaderUnits, text.utf16(), textLength * sizeof(char16_t));
    std::memcpy(entry + HeaderUnits + textLength, translation.utf16(), translationLength * sizeof(char16_t));
    slot.block = quint32(m_blocks.size() - 1);
    slot.offset = quint32(m_blockUsed);
    m_blockUsed += units;
}

void TransWordTable::growIndex()
{
    // After the swap this is the former index and m_slots the doubled, empty one. Texts are
    // unique, so the stored hashes are enough to place each slot again.
    std::vector<Slot> old(std::size_t(1) << (m_slotBits + 1));
    old.swap(m_slots);
    ++m_slotBits;
    const std::size_t mask = m_slots.size() - 1;
    for (const Slot &slot : old) {
        if (slot.block == EmptySlot)
            continue;
        std::size_t i = home(slot.hash);
        while (m_slots[i].block != EmptySlot)
            i = (i + 1) & mask;
        m_slots[i] = slot;
    }
}
