#pragma once

#include "zubrowser_global.h"

#include <QUrl>
#include <QWidget>

class QWebView;

// Converts a name to katakana through an outside conversion page, kept open in a hidden web
// view: the name goes into the field "text1" of the form "form1", the form is submitted, and the
// katakana is read from the answer page's result table. The call waits for the page (at most
// WaitMs for the first load, at most WaitMs for the answer) in nested event loops.
//
// Only an answer page whose load began after the submission counts: without one in time the
// result is empty (never the previous name's answer). A call made while another one waits (a
// second press during the nested loops) returns an empty text at once.
class ZUBROWSER_EXPORT TransUsername : public QWidget
{
    Q_OBJECT

public:
    static constexpr int WaitMs = 3333;

    // The process-wide converter on the settings' katakana page, made on first use (a
    // QApplication must exist). The program deletes it with destroyInstance before its
    // application object goes.
    static TransUsername &instance();
    static void destroyInstance();

    // A converter on the page at url; it starts loading the page at once.
    explicit TransUsername(const QUrl &page, QWidget *parent = nullptr);
    ~TransUsername() override;

    // The katakana of name, or an empty text when the page did not answer as expected.
    QString trans(const QString &name);
    bool isBusy() const { return m_busy; }
    QWebView *webView() const { return m_view; }

    // The katakana of the answer page's result cells (the conversion page's contract).
    static QString readAnswer(const QWebView &view);

public slots:
    void setFinishLoad(bool finishLoad);

signals:
    // The answer page of the pending submission finished loading.
    void answerLoaded();

private slots:
    void _loadStarted();
    void _loadFinished(bool ok);

private:
    bool m_finishLoad = false;
    QWebView *m_view;
    bool m_busy = false;
    // Loads begun so far, and their count when the pending submission was made (-1: none).
    int m_loadsStarted = 0;
    int m_submitMark = -1;
    bool m_answerDone = false;
    bool m_answerOk = false;
};
