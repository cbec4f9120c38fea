// The main window's notice pushed by the command server.
#include "ZuBrowser.h"
#include "ZuBNoticeView.h"
#include "ZuBQMLDialog.h"

#include "FTcpClient.h"
#include "FTcpClientManger.h"
#include "FTools.h"

#include <QDir>
#include <QScreen>

namespace {

// The command client whose server may push notices: the one main() points at the service host.
const char NoticeClient[] = "client";
const char NoticeFile[] = "main.qml";

} // namespace

void ZuBrowser::RecvCommand(FCommand command)
{
    FTcpClient *client = FTcpClientManger::GetTcpClient(QLatin1String(NoticeClient));
    if (sender() != client)
        return;
    if (command.GetCommandID() != 0 || command.GetRightCode() != 0)
        return;
    client->ReceivedCommand();
    if (command.GetCommandState() != 0 || command.GetVar(QStringLiteral("hasQML")).toInt() != 1)
        return;

    const QByteArray document = command.GetVar(QStringLiteral("mainQML"));
    const QString path = QDir::current().filePath(QLatin1String(NoticeFile));
    FTools::File_Save(path, document);
    const QSize asked(command.GetVar(QStringLiteral("widthQML")).toInt(),
                      command.GetVar(QStringLiteral("heightQML")).toInt());
    // Not inside the command client's delivery: a modal loop there would run its next reads
    // while the current one is still going on.
    QMetaObject::invokeMethod(
        this, [this, document, asked] { showNotice(document, asked); }, Qt::QueuedConnection);
}

void ZuBrowser::showNotice(const QByteArray &document, const QSize &asked)
{
    auto *view = new ZuBNoticeView;
    view->load(document, QUrl::fromLocalFile(QDir::current().filePath(QLatin1String(NoticeFile))));
    const QSize size = ZuBNoticeView::boundedSize(asked, screen()->availableGeometry().size());
    ZuBQMLDialog dialog(view, size.width(), size.height(), this);
    runDialog(dialog, view);
}
