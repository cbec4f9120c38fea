// Draws the pictures of the UI library's screens into a folder:
//     zuqtui_drawimages <folder>
// The PNG files are committed beside this file, so a normal build never runs it; build the
// target zuqtui_images to redraw them after a change here. Every picture is drawn from shapes
// only (no fonts), so the pictures do not depend on the fonts a machine has; tst_zuqtui_pictures
// checks that the committed files are what this program draws, pixel for pixel. The PNG bytes
// themselves may differ with another Qt or zlib.

#include <QColor>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QtMath>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>

#include <cmath>
#include <functional>
#include <vector>

namespace {

// The look of a button picture in one of its three states.
struct ButtonState
{
    const char *suffix;
    QColor glyph;
    QColor background; // transparent: none
    qreal shift;       // the glyph sinks a little while pressed
};

const ButtonState kButtonStates[] = {
    {"normal", QColor("#C8C8C8"), Qt::transparent, 0},
    {"hover", QColor("#FFFFFF"), QColor("#4A4A4A"), 0},
    {"press", QColor("#FFFFFF"), QColor("#E6810B"), 1},
};

using Draw = std::function<void(QPainter &, const QRectF &)>;

struct Picture
{
    QString name;
    QSize size;
    Draw draw;
};

QPen glyphPen(const QColor &color, qreal width)
{
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void roundedBackground(QPainter &p, const QRectF &r, const QColor &color, qreal radius)
{
    if (color.alpha() == 0)
        return;
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

// An arrow along the middle line, pointing left or right.
void arrow(QPainter &p, const QRectF &r, const QColor &color, bool right)
{
    const qreal cy = r.center().y();
    const qreal half = r.height() * 0.28;
    const qreal left = r.center().x() - half * 1.1;
    const qreal rightX = r.center().x() + half * 1.1;
    p.setPen(glyphPen(color, 2.4));
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(left, cy), QPointF(rightX, cy));
    const qreal tip = right ? rightX : left;
    const qreal back = right ? tip - half : tip + half;
    QPainterPath head;
    head.moveTo(back, cy - half);
    head.lineTo(tip, cy);
    head.lineTo(back, cy + half);
    p.drawPath(head);
}

// A circular arrow: most of a ring with a head at its end.
void refresh(QPainter &p, const QRectF &r, const QColor &color)
{
    const qreal radius = r.height() * 0.27;
    const QRectF ring(r.center().x() - radius, r.center().y() - radius, 2 * radius, 2 * radius);
    p.setPen(glyphPen(color, 2.4));
    p.setBrush(Qt::NoBrush);
    p.drawArc(ring, 60 * 16, 290 * 16);
    const qreal angle = qDegreesToRadians(60.0);
    const QPointF end(ring.center().x() + radius * std::cos(angle),
                      ring.center().y() - radius * std::sin(angle));
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    QPainterPath head;
    head.moveTo(end + QPointF(-4.2, -2.6));
    head.lineTo(end + QPointF(2.2, -3.6));
    head.lineTo(end + QPointF(0.6, 2.8));
    head.closeSubpath();
    p.drawPath(head);
}

QPainterPath starPath(const QPointF &center, qreal outer, qreal inner)
{
    QPainterPath path;
    for (int i = 0; i < 10; ++i) {
        const qreal radius = i % 2 ? inner : outer;
        const qreal angle = qDegreesToRadians(-90.0 + 36.0 * i);
        const QPointF point(center.x() + radius * std::cos(angle), center.y() + radius * std::sin(angle));
        if (i == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    path.closeSubpath();
    return path;
}

void star(QPainter &p, const QRectF &r, const QColor &color)
{
    const qreal outer = r.height() * 0.36;
    p.setPen(glyphPen(color, 1.8));
    p.setBrush(Qt::NoBrush);
    p.drawPath(starPath(r.center() + QPointF(0, 0.8), outer, outer * 0.45));
}

// A small tab outline with a plus in it.
void newTab(QPainter &p, const QRectF &r, const QColor &color)
{
    QPainterPath tab;
    tab.moveTo(r.left() + 2.5, r.bottom() - 4.5);
    tab.lineTo(r.left() + 6.5, r.top() + 6.5);
    tab.lineTo(r.right() - 6.5, r.top() + 6.5);
    tab.lineTo(r.right() - 2.5, r.bottom() - 4.5);
    p.setPen(glyphPen(color, 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawPath(tab);
    const QPointF c(r.center().x(), (r.top() + 6.5 + r.bottom() - 4.5) / 2);
    p.setPen(glyphPen(color, 2.2));
    p.drawLine(c + QPointF(-4.5, 0), c + QPointF(4.5, 0));
    p.drawLine(c + QPointF(0, -4.5), c + QPointF(0, 4.5));
}

// Two chevrons pointing left or right, for the side-area switches.
void doubleChevron(QPainter &p, const QRectF &r, const QColor &color, bool right)
{
    p.setPen(glyphPen(color, 1.6));
    p.setBrush(Qt::NoBrush);
    const qreal h = r.height() * 0.3;
    const qreal cy = r.center().y();
    for (qreal dx : {-3.5, 3.5}) {
        const qreal cx = r.center().x() + dx;
        const qreal tip = right ? cx + h : cx - h;
        const qreal back = right ? cx - h : cx + h;
        QPainterPath chevron;
        chevron.moveTo(back, cy - h);
        chevron.lineTo(tip, cy);
        chevron.lineTo(back, cy + h);
        p.drawPath(chevron);
    }
}

// A button picture in each of its states: <base>_normal, <base>_hover and <base>_press.
void addButton(std::vector<Picture> &pictures, const QString &base, QSize size,
               std::function<void(QPainter &, const QRectF &, const QColor &)> glyph)
{
    for (const ButtonState &state : kButtonStates) {
        pictures.push_back({base + "_" + state.suffix, size, [state, glyph](QPainter &p, const QRectF &r) {
                                roundedBackground(p, r, state.background, 3);
                                glyph(p, r.translated(0, state.shift), state.glyph);
                            }});
    }
}

void closeCross(QPainter &p, const QRectF &r, const QColor &background, const QColor &cross)
{
    if (background.alpha() > 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(background);
        p.drawEllipse(r.adjusted(0.5, 0, -0.5, 0));
    }
    p.setPen(glyphPen(cross, 1.5));
    const QRectF box = r.adjusted(3.5, 3, -3.5, -3);
    p.drawLine(box.topLeft(), box.bottomRight());
    p.drawLine(box.topRight(), box.bottomLeft());
}

// A filled triangle pointing down, up, left or right (0, 1, 2, 3).
void triangle(QPainter &p, const QRectF &r, const QColor &color, int direction, qreal scale)
{
    const QPointF c = r.center();
    const qreal s = r.width() * scale;
    QPolygonF shape;
    switch (direction) {
    case 0: shape << c + QPointF(-s, -s / 2) << c + QPointF(s, -s / 2) << c + QPointF(0, s / 2); break;
    case 1: shape << c + QPointF(-s, s / 2) << c + QPointF(s, s / 2) << c + QPointF(0, -s / 2); break;
    case 2: shape << c + QPointF(s / 2, -s) << c + QPointF(s / 2, s) << c + QPointF(-s / 2, 0); break;
    default: shape << c + QPointF(-s / 2, -s) << c + QPointF(-s / 2, s) << c + QPointF(s / 2, 0); break;
    }
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPolygon(shape);
}

// The program's logo; the updater's build of the library keeps an earlier one in blue, without
// the tick.
void logo(QPainter &p, const QRectF &r, bool earlier)
{
    QLinearGradient fill(r.topLeft(), r.bottomRight());
    fill.setColorAt(0, QColor(earlier ? "#5AA0E6" : "#F7A733"));
    fill.setColorAt(1, QColor(earlier ? "#1F5FA8" : "#D96A00"));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(r.adjusted(1, 1, -1, -1), 10, 10);

    // A shopping bag with its handle.
    const QRectF bag(r.left() + 13, r.top() + 19, r.width() - 26, r.height() - 30);
    p.setBrush(QColor("#FFFFFF"));
    QPainterPath body;
    body.moveTo(bag.left() + 2, bag.top());
    body.lineTo(bag.right() - 2, bag.top());
    body.lineTo(bag.right(), bag.bottom());
    body.lineTo(bag.left(), bag.bottom());
    body.closeSubpath();
    p.drawPath(body);
    p.setPen(glyphPen(QColor("#FFFFFF"), 2.6));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(bag.center().x() - 7, bag.top() - 8, 14, 16), 0, 180 * 16);
    if (earlier)
        return;
    // A tick on the bag: the purchase done.
    p.setPen(glyphPen(QColor("#E6810B"), 2.6));
    QPainterPath tick;
    tick.moveTo(bag.center() + QPointF(-6, 1));
    tick.lineTo(bag.center() + QPointF(-1.5, 5.5));
    tick.lineTo(bag.center() + QPointF(6.5, -3.5));
    p.drawPath(tick);
}

void barBackground(QPainter &p, const QRectF &r)
{
    QLinearGradient fill(r.topLeft(), r.bottomLeft());
    fill.setColorAt(0, QColor("#4C7FB8"));
    fill.setColorAt(1, QColor("#2B5787"));
    p.fillRect(r, fill);
    p.fillRect(QRectF(r.left(), r.top(), r.width(), 1), QColor("#6E9CD0"));
    p.fillRect(QRectF(r.left(), r.bottom() - 1, r.width(), 1), QColor("#1E3F63"));
}

std::vector<Picture> allPictures()
{
    std::vector<Picture> pictures;

    // Title bar buttons.
    addButton(pictures, "back_button", {32, 27}, [](QPainter &p, const QRectF &r, const QColor &c) { arrow(p, r, c, false); });
    addButton(pictures, "forward", {32, 27}, [](QPainter &p, const QRectF &r, const QColor &c) { arrow(p, r, c, true); });
    addButton(pictures, "bootmgr", {32, 27}, refresh);
    addButton(pictures, "favorite", {32, 27}, star);
    addButton(pictures, "tab_new", {27, 29}, newTab);
    addButton(pictures, "sidebar_button", {42, 12}, [](QPainter &p, const QRectF &r, const QColor &c) { doubleChevron(p, r, c, true); });
    addButton(pictures, "sidebar_button_2", {42, 12}, [](QPainter &p, const QRectF &r, const QColor &c) { doubleChevron(p, r, c, false); });
    pictures.push_back({"logo", {50, 50}, [](QPainter &p, const QRectF &r) { logo(p, r, false); }});
    pictures.push_back({"logo_earlier", {50, 50}, [](QPainter &p, const QRectF &r) { logo(p, r, true); }});

    // A star of the star background (the updater build's earlier title bar).
    pictures.push_back({"star", {16, 16}, [](QPainter &p, const QRectF &r) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 220));
        p.drawPath(starPath(r.center(), r.height() * 0.48, r.height() * 0.2));
    }});

    // Close button of a tab.
    pictures.push_back({"tab_close_normal", {12, 11}, [](QPainter &p, const QRectF &r) { closeCross(p, r, Qt::transparent, QColor("#8A8A8A")); }});
    pictures.push_back({"tab_close_hover", {12, 11}, [](QPainter &p, const QRectF &r) { closeCross(p, r, QColor("#E04343"), Qt::white); }});
    pictures.push_back({"tab_close_press", {12, 11}, [](QPainter &p, const QRectF &r) { closeCross(p, r, QColor("#A02020"), Qt::white); }});

    // Bars of the drawers, guide sections and tool panels.
    pictures.push_back({"webBackground", {300, 30}, barBackground});

    // Scroll-bar and drop-down arrows, and the expand marks of the file tree.
    const QColor arrowColor("#8C8C8C");
    const QColor lightColor("#3385FF");
    const char *arrows[] = {"down", "up", "left", "right"};
    for (int direction = 0; direction < 4; ++direction) {
        for (bool light : {false, true}) {
            const QString name = QString(arrows[direction]) + (light ? "LightImage" : "Image");
            const QColor color = light ? lightColor : arrowColor;
            pictures.push_back({name, {15, 15}, [color, direction](QPainter &p, const QRectF &r) { triangle(p, r, color, direction, 0.3); }});
        }
    }
    for (bool light : {false, true}) {
        const QColor color = light ? lightColor : QColor("#7A7A7A");
        const QString suffix = light ? "Light" : "";
        pictures.push_back({"expanded" + suffix, {16, 16}, [color](QPainter &p, const QRectF &r) { triangle(p, r, color, 0, 0.28); }});
        pictures.push_back({"collapsed" + suffix, {16, 16}, [color](QPainter &p, const QRectF &r) { triangle(p, r, color, 3, 0.28); }});
    }
    return pictures;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);
    if (argc != 2) {
        err << "usage: zuqtui_drawimages <folder>\n";
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.exists() && !QDir().mkpath(folder.path())) {
        err << "cannot make " << folder.path() << "\n";
        return 1;
    }
    for (const Picture &picture : allPictures()) {
        QImage image(picture.size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            picture.draw(painter, QRectF(QPointF(0, 0), QSizeF(picture.size)));
        }
        const QString path = folder.filePath(picture.name + ".png");
        if (!image.save(path, "PNG")) {
            err << "cannot write " << path << "\n";
            return 1;
        }
    }
    return 0;
}
