// The page translator's walks over a large page (by default 5,000 elements in chains nested 30
// deep, each with text before its child), beside a bare walk that reads every element's inner
// markup, which any walk over the page's markup must do at least. Each round loads the page anew
// before each contender, so both walk the same fresh page, and alternates which goes first; the
// translator's round is its whole use: the walk collecting the texts, the walk finding them again
// after the answer, and the two switches. Prints milliseconds (min, median, max), the ratio of the
// medians and of each round, the load average and, unless --no-callgrind, the instructions of one
// run of each walk under callgrind (steadier than time on a busy machine).
//   bench_pagetranslation [elements, default 5000] [depth, default 30] [rounds, default 7] [--no-callgrind]
#include "ZuBPageTranslater.h"
#include "ZuBenchProcess.h"
#include "ZuBenchSamples.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QWebElement>
#include <QWebFrame>
#include <QWebPage>

#include <cstdio>
#include <memory>

namespace {

// Text tags that the parser nests as written.
const char *const Tags[] = {"div", "span", "b", "em", "label", "font"};
const QString PageUrl = QStringLiteral("http://bench.test/");

QString BuildPage(int elements, int depth)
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

// A freshly loaded page of the benchmark, parsed to its end (the parser yields to the event loop
// on a large page).
std::unique_ptr<QWebPage> LoadPage(const QString &html)
{
    auto page = std::make_unique<QWebPage>();
    QEventLoop loop;
    bool finished = false;
    QObject::connect(page.get(), &QWebPage::loadFinished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    page->mainFrame()->setHtml(html, QUrl(PageUrl));
    if (!finished)
        loop.exec();
    return page;
}

qint64 BareWalkBelow(const QWebElement &parent, int *count)
{
    qint64 size = 0;
    for (QWebElement child = parent.firstChild(); !child.isNull(); child = child.nextSibling()) {
        size += child.toInnerXml().size();
        ++*count;
        size += BareWalkBelow(child, count);
    }
    return size;
}

// The timed parts. Never inlined: callgrind counts inside them by name.
Q_NEVER_INLINE qint64 TimedBareWalk(const QWebElement &root, int *count)
{
    return BareWalkBelow(root, count);
}

Q_NEVER_INLINE QUuid TimedCollectWalk(ZuBPageTranslater &translater, const QWebElement &root)
{
    return translater.translatePage(1, root, PageUrl, true);
}

Q_NEVER_INLINE void TimedRebindWalk(ZuBPageTranslater &translater, const QWebElement &root)
{
    translater.translatePage(1, root, PageUrl, false);
}

struct TranslatorTimes
{
    double collect = 0;
    double rebind = 0;
    double show = 0;
    double restore = 0;
    int found = 0;
};

double Ms(const QElapsedTimer &timer)
{
    return timer.nsecsElapsed() / 1e6;
}

// The translator's whole use on the page under root.
TranslatorTimes TranslatorRound(const QWebElement &root)
{
    TranslatorTimes times;
    QStringList sent;
    ZuBPageTranslater translater([]() {}, [&](const QUuid &, long, const QStringList &texts) { sent = texts; });
    QElapsedTimer timer;
    timer.start();
    const QUuid key = TimedCollectWalk(translater, root);
    times.collect = Ms(timer);
    times.found = sent.size();

    QStringList answers;
    for (const QString &text : qAsConst(sent))
        answers.append(text.toUpper());
    translater.setTranslations(key, answers);
    timer.restart();
    TimedRebindWalk(translater, root);
    times.rebind = Ms(timer);
    timer.restart();
    translater.showTranslated();
    times.show = Ms(timer);
    TimedRebindWalk(translater, root);
    timer.restart();
    translater.showUntranslated();
    times.restore = Ms(timer);
    return times;
}

// One walk in this process, for callgrind: first an untimed walk of the same kind over a page of
// its own (so one-time set-up is not counted), then the counted one on a fresh page.
int RunChild(const QString &walk, const QString &html)
{
    const std::unique_ptr<QWebPage> warmPage = LoadPage(html);
    const QWebElement warmRoot = warmPage->mainFrame()->documentElement();
    const std::unique_ptr<QWebPage> page = LoadPage(html);
    const QWebElement root = page->mainFrame()->documentElement();
    int visited = 0;
    if (walk == QLatin1String("bare")) {
        BareWalkBelow(warmRoot, &visited);
        return TimedBareWalk(root, &visited) > 0 ? 0 : 1;
    }
    if (walk == QLatin1String("collect")) {
        ZuBPageTranslater warm([]() {}, [](const QUuid &, long, const QStringList &) {});
        warm.translatePage(1, warmRoot, PageUrl, true);
        ZuBPageTranslater translater([]() {}, [](const QUuid &, long, const QStringList &) {});
        return TimedCollectWalk(translater, root).isNull() ? 1 : 0;
    }
    return 2;
}

void PrintRow(const char *label, const zubench::Samples &ms, double reference)
{
    zubench::PrintRow(label, 34, ms, "%8.1f", reference);
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool child = args.value(0) == QLatin1String("--child");
    const QString childWalk = child ? args.value(1) : QString();
    if (child)
        args = args.mid(2);
    const bool callgrind = !args.removeAll(QStringLiteral("--no-callgrind"));
    const int elements = args.size() > 0 ? args.at(0).toInt() : 5000;
    const int depth = args.size() > 1 ? args.at(1).toInt() : 30;
    const int rounds = args.size() > 2 ? args.at(2).toInt() : 7;
    if (elements <= 0 || depth <= 0 || rounds <= 0) {
        std::fprintf(stderr, "usage: bench_pagetranslation [elements] [depth] [rounds] [--no-callgrind]\n");
        return 2;
    }
    const QString html = BuildPage(elements, depth);
    if (child)
        return RunChild(childWalk, html);

    std::printf("bench_pagetranslation: a page of %d elements in chains %d deep; %d rounds, each contender on a "
                "freshly loaded page, alternating which goes first.\n",
                elements, depth, rounds);
    std::printf("load average before: %s\n", qPrintable(zubench::LoadAverage()));
    std::fflush(stdout);

    zubench::Samples bare, collect, rebind, show, restore, perRound;
    int visited = 0;
    qint64 markup = 0;
    int found = 0;
    // Round -1 is the cold one (the first walk of either kind in the process), shown on its own.
    double coldBare = 0;
    double coldCollect = 0;
    for (int round = -1; round < rounds; ++round) {
        double bareMs = 0;
        TranslatorTimes times;
        for (int k = 0; k < 2; ++k) {
            const bool bareTurn = (k == 0) == (round % 2 == 0);
            const std::unique_ptr<QWebPage> page = LoadPage(html);
            const QWebElement root = page->mainFrame()->documentElement();
            if (bareTurn) {
                visited = 0;
                QElapsedTimer timer;
                timer.start();
                markup = TimedBareWalk(root, &visited);
                bareMs = Ms(timer);
            } else {
                times = TranslatorRound(root);
                found = times.found;
            }
        }
        if (round < 0) {
            coldBare = bareMs;
            coldCollect = times.collect;
            continue;
        }
        bare.add(bareMs);
        collect.add(times.collect);
        rebind.add(times.rebind);
        show.add(times.show);
        restore.add(times.restore);
        perRound.add(times.collect / bareMs);
    }

    std::printf("page: %d elements, %lld characters of inner markup read by the bare walk; the translator finds "
                "%d texts\n\n",
                visited, markup, found);
    std::printf("milliseconds                            min   median      max  vs bare (medians)\n");
    const double reference = bare.median();
    PrintRow("bare walk (inner markup of all)", bare, reference);
    PrintRow("translator walk collecting texts", collect, reference);
    PrintRow("translator walk finding them again", rebind, reference);
    PrintRow("show translated", show, 0);
    PrintRow("show untranslated", restore, 0);
    std::printf("  first walks of the process (cold, untimed round): bare %.1f, collecting %.1f\n", coldBare,
                coldCollect);
    zubench::PrintRounds("collecting walk / bare walk per round", perRound);

    if (callgrind) {
        const QStringList size{QString::number(elements), QString::number(depth)};
        zubench::PrintInstructions(
            "one warm run each",
            {"collecting walk", QStringList{QStringLiteral("--child"), QStringLiteral("collect")} + size,
             QStringLiteral("*TimedCollectWalk*")},
            {"bare walk", QStringList{QStringLiteral("--child"), QStringLiteral("bare")} + size,
             QStringLiteral("*TimedBareWalk*")});
    }
    std::printf("load average after: %s\n", qPrintable(zubench::LoadAverage()));
    return 0;
}
