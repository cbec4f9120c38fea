#include "zServerTranslater.h"

#include <unordered_map>

zServerTranslater::zServerTranslater(ServerTranslaterListener *listener)
    : m_listener(listener)
{
}

zServerTranslater::~zServerTranslater() = default;

zubs::zTransWordSeq zServerTranslater::transWord(const zubs::zTransWordSeq &words, const Ice::Current &)
{
    zubs::zTransWordSeq result;
    result.reserve(words.size());
    std::unordered_map<std::string, size_t> firstIndex;
    QString translation;

    // Asks the listener for source and writes a translation into word; the translation text is
    // cleared first, so a listener that answers without writing never hands back another word's.
    const auto ask = [&](const std::string &source, const zubs::zTransWordPtr &word) {
        translation.clear();
        if (m_listener && m_listener->TranslateWord(QString::fromStdString(source), translation))
            word->text = translation.toStdString();
    };

    for (size_t i = 0; i < words.size(); ++i) {
        const std::string &source = words[i]->text; // a null element fails the whole call
        const auto found = firstIndex.find(source);
        if (found != firstIndex.end()) {
            const zubs::zTransWordPtr same = result[found->second];
            if (same->text.empty())
                ask(source, same);
            result.push_back(same);
        } else {
            zubs::zTransWordPtr word = new zubs::zTransWord;
            ask(source, word);
            result.push_back(word);
            firstIndex.emplace(source, i);
        }
    }
    return result;
}
