// The page translator's walks over a large page (by default 5,000 elements in chains nested 30
// deep, each with text before its child), beside a bare walk that reads every element's inner
// markup, which any walk over the page's markup must do at least. Also times the walk that finds
// the known texts again and the two switches. Run: bench_pagetranslation [elements] [depth]
#include "ZuBPageTranslater.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTextStream>
#include <QWebElement>
#include <QWebFrame>
#include <QWebPage>

namespace {

// Text tags that the parser nests as written.
const char *const Tags[] = {"div", "span", "b", "em", "label", "font"};

QString buildPage(int elements, int depth)
{
    QString body;
    int made = 0;
    for (int chain = 0; made < elements; ++chain) {
        const int levels = qMin(depth, elements - made);
        QString open;
        QString close;
        for (int level = 0; level < levels; ++level) {
            const QString tag = QLatin1String(Tags[level % 6]);
            open += QStringLiteral("<%1>word %2 of %3 ").arg(tag).arg(level).arg(chain);
            close.prepend(QStringLiteral(" tail %1</%2>").arg(level).arg(tag));
        }
        body += open + close;
        made += levels;
    }
    return QStringLiteral("<html><head><title>bench</title></head><body>") + body + QStringLiteral("</body></html>");
}

qint64 bareWalk(const QWebElement &parent, int *count)
{
    qint64 size = 0;
    for (QWebElement child = parent.firstChild(); !child.isNull(); child = child.nextSibling()) {
        size += child.toInnerXml().size();
        ++*count;
        size += bareWalk(child, count);
    }
    return size;
}

double ms(const QElapsedTimer &timer)
{
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int elements = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 5000;
    const int depth = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 30;
    QTextStream out(stdout);

    QWebPage page;
    page.mainFrame()->setHtml(buildPage(elements, depth), QUrl(QStringLiteral("http://bench.test/")));
    const QWebElement root = page.mainFrame()->documentElement();

    QElapsedTimer timer;
    int visited = 0;
    timer.start();
    const qint64 markup = bareWalk(root, &visited);
    const double bare = ms(timer);

    QList<QStringList> sent;
    QList<QUuid> keys;
    ZuBPageTranslater translater([]() {}, [&](const QUuid &id, long, const QStringList &texts) {
        keys.append(id);
        sent.append(texts);
    });
    timer.restart();
    translater.translatePage(1, root, QStringLiteral("http://bench.test/"), true);
    const double collect = ms(timer);
    const int found = sent.isEmpty() ? 0 : sent.first().size();

    QStringList answers;
    for (const QString &text : sent.value(0))
        answers.append(text.toUpper());
    translater.setTranslations(keys.value(0), answers);
    timer.restart();
    translater.translatePage(1, root, QStringLiteral("http://bench.test/"), false);
    const double rebind = ms(timer);
    timer.restart();
    translater.showTranslated();
    const double show = ms(timer);
    translater.translatePage(1, root, QStringLiteral("http://bench.test/"), false);
    timer.restart();
    translater.showUntranslated();
    const double restore = ms(timer);

    out << "page: " << visited << " elements, chains " << depth << " deep, " << markup
        << " characters of inner markup read by the bare walk\n";
    out << "bare walk (inner markup of every element):  " << QString::number(bare, 'f', 1) << " ms\n";
    out << "translator walk collecting " << found << " texts:   " << QString::number(collect, 'f', 1) << " ms ("
        << QString::number(collect / bare, 'f', 2) << " x bare)\n";
    out << "translator walk finding them again:         " << QString::number(rebind, 'f', 1) << " ms ("
        << QString::number(rebind / bare, 'f', 2) << " x bare)\n";
    out << "show translated:                            " << QString::number(show, 'f', 1) << " ms\n";
    out << "show untranslated:                          " << QString::number(restore, 'f', 1) << " ms\n";
    return 0;
}
