// Renders the file browser widget on a sample folder into a PNG file:
//     zuqtui_filebrowser_showcase <file.png>
// docs/zuqtui-filebrowser.png is made with it under Xvfb (see docs/architecture.md).

#include "ZuBaseFunction.h"
#include "ZuDeclarativeView.h"
#include "ZuFileBrowserWidget.h"
#include "ZuIFileTransferListener.h"
#include "ZuQuickFileCmdItem.h"
#include "ZuQuickRendering.h"
#include "ZuQuickTreeFileCmdModel.h"
#include "ZuTestFileManager.h"
#include "ZuTestFolder.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

// The sample's policy: files added today carry the "new" marker.
class SampleManager : public zutest::ZuTestFileManager
{
public:
    using ZuTestFileManager::ZuTestFileManager;

protected:
    // Marks files by title: among the sample files only 报价单.v2.pdf starts with 报价. An unknown id
    // is not marked.
    bool _IsFileHasWarnning(unsigned long fileId) const override
    {
        const zufile_browser::FileItem *record = const_cast<SampleManager *>(this)->FindFileItem(fileId);
        return record && record->GetTitle().startsWith(QStringLiteral("报价"));
    }
};

// Keeps handling events while time passes, so timers and painting go on; a plain sleep would hold
// them up.
void wait(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

bool writePicture(const QString &path, const QColor &color)
{
    QImage image(160, 120, QImage::Format_RGB32);
    image.fill(color);
    QPainter painter(&image);
    // The circle spans x 50 to 110 and y 30 to 90, which centres it at (80, 60) in the 160 by 120
    // image.
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRect(50, 30, 60, 60));
    return image.save(path);
}

} // namespace

int main(int argc, char *argv[])
{
    zubasefunction::EnsureRuntimeDirectory();
    QApplication app(argc, argv);
    ZuQuickRendering::Setup();
    QTextStream err(stderr);
    // Checked after QApplication has taken the options it knows out of argc, so just the program
    // and the output name should remain.
    if (argc != 2) {
        err << "usage: zuqtui_filebrowser_showcase <file.png>\n";
        return 2;
    }

    // Made absolute before the working directory changes below; a relative name would otherwise
    // land in the temporary folder and vanish with it.
    const QString output = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    QTemporaryDir sample;
    const QString root = sample.path() + "/资料";
    // The order matters: the entries create root and 图片/, which the two pictures are then saved
    // into.
    if (!zutest::MakeFolderTree(root, {"合同/2023/", "合同/租赁合同.docx", "图片/", "报表/季度报表.xlsx", "说明.txt",
                                       "报价单.v2.pdf", "安装包.zip"})
        || !writePicture(root + "/封面.png", QColor("#3D7EBF")) || !writePicture(root + "/图片/样品.png", Qt::darkGreen)) {
        err << "cannot make the sample folder\n";
        return 1;
    }
    QDir::setCurrent(sample.path()); // the icon cache goes here

    auto *manager = new SampleManager(root);
    manager->toolbarCmds = {zufile_browser::ZuQuickCmd(1, "刷新"), zufile_browser::ZuQuickCmd(2, "全部上传")};
    manager->rowCmds = {zufile_browser::ZuQuickCmd(3, "上传")};
    manager->statusText = "共 7 个文件，1 个正在上传";
    // The size limit 50 << 20 is 50 × 1,048,576 = 52,428,800 bytes.
    zufile_browser::ZuFileBrowserWidget widget(zufile_browser::ZuInitParam(220, 150, 50 << 20, QString()), manager);
    widget.resize(1100, 620);
    widget.show();
    // Gives the shown widget time to handle its first events before its models are used.
    wait(200);

    // Open the tree, select two files, and show a transfer under way.
    ZuQuickTreeFileCmdModel *tree = widget.GetTreeModel();
    ZuQuickFileCmdItem *top = tree->getRootItem()->getItemByIndex(0);
    top->onExpandClicked(20, 0, 500);
    top->getItemByIndex(0)->setExpand(true);
    tree->UpdateModel(false);
    ZuQuickTreeFileCmdModel *grid = widget.GetFolderModel();
    // Goes from file name to file id to grid row. The row is used unchecked, so name must be a
    // file the grid shows.
    const auto select = [&](const QString &name, bool ctrl) {
        ZuQuickFileCmdItem *row = grid->findItemByData(static_cast<long>(manager->FileId(name)));
        grid->SetCurSelItemID(row->getID(), false, ctrl);
    };
    select("说明.txt", false);
    // ctrl is true here so that this row joins the first one instead of replacing it.
    select("安装包.zip", true);
    // The listener is null until SetTransferListener is called, so this has to come after the
    // widget is set up.
    manager->listener->NotifyFileTransfer(static_cast<long>(manager->FileId("安装包.zip")), "upload", 1000, 620);
    // Lets the selection and the transfer state reach the screen before the grab.
    wait(800);

    // Captures the declarative view's own framebuffer, not the window around it.
    const QImage image = widget.GetDeclarativeView()->grabFramebuffer();
    if (!image.save(output)) {
        err << "cannot write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
