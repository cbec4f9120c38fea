// The file cabinet's widget on the writing side, against the test's web service and an Ice file
// server on loopback, with files in each status and one upload under way:
//     dbfilecabinet_showcase <file.png>   draws it into the PNG file and ends;
//     dbfilecabinet_showcase              shows it for trying by hand (real dialogs) until closed.
// docs/dbfilecabinet.png is made with it under Xvfb (see docs/architecture.md).

#include "CabinetTestFiles.h"
#include "CabinetTestPrompts.h"
#include "CabinetTestServers.h"
#include "CabinetWorkFolder.h"
#include "CatalogTreeItem.h"
#include "DataBaseLocalMdb.h"
#include "DataBaseWebService.h"
#include "DbFileCabinetWidget.h"
#include "FileManagerDB.h"
#include "FlowTable.h"
#include "QuickDriver.h"
#include "ZuBaseFunction.h"
#include "ZuDeclarativeView.h"
#include "ZuQuickFileItem.h"
#include "ZuQuickRendering.h"
#include "ZuQuickTreeFileModel.h"

#include <QApplication>
#include <QBuffer>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTextStream>

#include <functional>
#include <memory>

using namespace file_browser;

namespace {

// Lets events run until done answers true or ms have passed; whether it did.
bool waitFor(const std::function<bool()> &done, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

void wait(int ms)
{
    waitFor([] { return false; }, ms);
}

QByteArray picture()
{
    QImage image(320, 240, QImage::Format_RGB32);
    image.fill(QColor("#3D7EBF"));
    QPainter painter(&image);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRect(100, 60, 120, 120));
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// The showcase: a writing cabinet whose folder "合同" holds a file of each status.
class Showcase
{
public:
    Showcase(CabinetTestServers &servers, CabinetWorkFolder &work, QTextStream &err)
        : m_servers(servers)
        , m_work(work)
        , m_err(err)
    {
    }

    bool Build(std::unique_ptr<DbFileCabinetWidget> &widget, bool quietPrompts)
    {
        InitParam param = m_work.Param(false, 50 << 20);
        param.treeWidth = 220;
        param.iconSize = 130;
        widget = std::make_unique<DbFileCabinetWidget>(param);
        if (quietPrompts)
            widget->SetPrompts(std::make_shared<CabinetTestPrompts>());
        m_widget = widget.get();
        m_manager = widget->GetManager();
        widget->resize(1200, 640);
        widget->show();
        m_ui = std::make_unique<QuickDriver>(widget->GetDeclarativeView());
        wait(300);
        return OpenFolder(QStringLiteral("合同")) && Fill();
    }

    QuickDriver &Ui() { return *m_ui; }

private:
    bool OpenFolder(const QString &title)
    {
        ZuQuickTreeFileModel *tree = m_widget->GetFolderModel();
        ZuQuickFileItem *root = tree->getRootItem();
        for (int i = 0; i < root->getItemCount(); ++i) {
            ZuQuickFileItem *folder = root->getItemByIndex(i);
            if (folder->getFileName() == title) {
                folder->setExpand(true);
                tree->SetCurSelItemID(folder->getID(), false, false);
                return true;
            }
        }
        m_err << "no folder " << title << "\n";
        return false;
    }

    qint64 Add(const QString &name, const QByteArray &content)
    {
        const qint64 folder = m_widget->GetFolderModel()->getCurrentItem()->getItemData();
        if (!m_manager->AddFile(cabinettest::FromHandle<CatalogTreeItem>(folder), m_work.DiskFile(name, content),
                                nullptr)) {
            m_err << "cannot add " << name << "\n";
            return 0;
        }
        m_widget->OnFileTreeUpdated();
        const QString baseName = QFileInfo(name).completeBaseName();
        qint64 handle = 0;
        waitFor([&] {
            const ZuQuickFileItem *root = m_widget->GetFileModel()->getRootItem();
            for (int i = 0; i < root->getItemCount() && !handle; ++i) {
                if (root->getItemByIndex(i)->getFileName() == baseName)
                    handle = root->getItemByIndex(i)->getItemData();
            }
            return handle != 0;
        }, 5000);
        return handle;
    }

    int StoredStatus(const QUuid &key) const
    {
        const std::unique_ptr<DBFile> file(
            DataBaseLocalMdb(m_work.WriterDatabase(), QString(), QString()).GetDBFile(key, nullptr));
        return file ? file->flowStatus : -99;
    }

    bool Upload(qint64 handle)
    {
        DBFile *file = cabinettest::FromHandle<DBFile>(handle);
        const QUuid key = file->keyGuid;
        return m_manager->UploadFile(file, nullptr)
               && waitFor([&] { return StoredStatus(key) == DBFile::StatusUploaded; }, 30000);
    }

    bool Fill()
    {
        // Uploaded, not uploaded yet (one a picture), and a large one under way.
        const qint64 lease = Add(QStringLiteral("租赁合同.docx"), cabinettest::RandomBytes(30000, 1));
        if (!lease || !Upload(lease) || !Add(QStringLiteral("报价单.xlsx"), cabinettest::RandomBytes(20000, 3))
            || !Add(QStringLiteral("封面.png"), picture())) {
            m_err << "the first files did not go in\n";
            return false;
        }
        m_servers.FileServer().Log().pauseMs = 60;
        const qint64 big = Add(QStringLiteral("设备清单.zip"), cabinettest::RandomBytes(2000000, 4));
        if (!big || !m_manager->UploadFile(cabinettest::FromHandle<DBFile>(big), nullptr)) {
            m_err << "the large upload did not start\n";
            return false;
        }

        // One returned by the reading side with a reason.
        const qint64 purchase = Add(QStringLiteral("采购合同.pdf"), cabinettest::RandomBytes(50000, 2));
        if (!purchase || !Upload(purchase) || !Return(cabinettest::FromHandle<DBFile>(purchase)->keyGuid))
            return false;
        if (!waitFor([&] { return m_widget->GetProcess() > 0.3; }, 60000)) {
            m_err << "the large upload did not go on\n";
            return false;
        }
        m_widget->OnFileTreeUpdated();
        wait(600);
        return true;
    }

    // Returns the file as the reading side does it, once the writing side has nothing left to do
    // for it: the record and its history on the web service; the writing side's scan brings it.
    bool Return(const QUuid &key)
    {
        const DataBaseLocalMdb local(m_work.WriterDatabase(), QString(), QString());
        if (!waitFor([&] { return local.GetTaskCountByStatus(&key, {}, {}) == 0; }, 30000)) {
            m_err << "the upload's tasks did not end\n";
            return false;
        }
        const DBFile before = m_servers.Service().Files().value(key);
        DBFile after = before;
        after.flowStatus = DBFile::StatusReturned;
        // The reading side's copy is the writing side's last revision; the service counts on.
        const std::unique_ptr<DBFile> stored(local.GetDBFile(key, nullptr));
        after.rightCode = qMax(before.rightCode, stored ? stored->rightCode : 0);
        const DataBaseWebService readingSide(QStringLiteral("reader"), QStringLiteral("m"), m_servers.Service().Address());
        try {
            readingSide.UpdateDBFile(before, after);
            readingSide.InsertFlowTable(FlowTable(key, QDateTime::currentDateTime(), QStringLiteral("缺少签字页"), 0));
        } catch (const std::exception &) {
            m_err << "the web service refused the return\n";
            return false;
        }
        m_manager->ScanWebNow();
        if (!waitFor([&] { return StoredStatus(key) == DBFile::StatusReturned; }, 30000)) {
            m_err << "the return did not arrive\n";
            return false;
        }
        return true;
    }

    CabinetTestServers &m_servers;
    CabinetWorkFolder &m_work;
    QTextStream &m_err;
    DbFileCabinetWidget *m_widget = nullptr;
    FileManagerDB *m_manager = nullptr;
    std::unique_ptr<QuickDriver> m_ui;
};

} // namespace

int main(int argc, char *argv[])
{
    zubasefunction::EnsureRuntimeDirectory();
    QApplication app(argc, argv);
    ZuQuickRendering::Setup();
    QTextStream err(stderr);
    if (argc > 2) {
        err << "usage: dbfilecabinet_showcase [<file.png>]\n";
        return 2;
    }
    const QString output = argc == 2 ? QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath() : QString();

    CabinetTestServers servers;
    if (!servers.IsValid()) {
        err << "the test servers did not start: " << servers.Error() << "\n";
        return 1;
    }
    CabinetWorkFolder work(servers, {QStringLiteral("合同"), QStringLiteral("合同/2023"), QStringLiteral("合同/2024"),
                                     QStringLiteral("报表"), QStringLiteral("图片"), QStringLiteral("归档")});
    if (!work.IsValid()) {
        err << work.Error() << "\n";
        return 1;
    }

    std::unique_ptr<DbFileCabinetWidget> widget;
    Showcase showcase(servers, work, err);
    if (!showcase.Build(widget, !output.isEmpty()))
        return 1;
    if (output.isEmpty())
        return app.exec();

    // One file selected, the tip of the returned one under the mouse.
    QuickDriver &ui = showcase.Ui();
    ui.Click(ui.Labelled(QStringLiteral("cell"), QStringLiteral("cellName"), QStringLiteral("报价单")));
    QQuickItem *returned = ui.Labelled(QStringLiteral("cell"), QStringLiteral("cellName"), QStringLiteral("采购合同"));
    ui.MoveTo(returned, QPointF(20, returned->height() - 8)); // on its name: the tip opens below
    waitFor([&] { return ui.Find(QStringLiteral("tips"))->isVisible(); }, 5000);
    wait(300);

    const QImage image = widget->GetDeclarativeView()->grabFramebuffer();
    widget->CloseThreads();
    if (!image.save(output)) {
        err << "cannot write " << output << "\n";
        return 1;
    }
    return 0;
}
