/*
 * Supplies pictures by name from three sources: images registered at run time, two message icons
 * of the Qt style, and a table of symbols painted on demand with a label. Registered images live
 * in one map shared by the whole program as packed 32-bit ARGB rows, and face_pixmap consults it
 * first, so a registered name hides a built-in one. register_title_face composes a picture from
 * text lines and other faces and stores it in the same map, so faces in its strip must be
 * registered before it is called.
 */
#include "faces.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>

#include <algorithm>
#include <cstring>
#include <map>

#include "face_pixmaps.h"

namespace {

// A static inside the function is built on first use, so faces can be registered even while other
// static objects are being initialised.
std::map<std::string, FaceImage>& registered() {
    static std::map<std::string, FaceImage> faces;
    return faces;
}

enum class Symbol { check, cross, question, spanner, folder };

struct StandardFace {
    const char* name;
    Symbol symbol;
    QColor colour;
    const char* label;
};

// std:error and std:info are absent because face_pixmap takes them from the Qt style.
const StandardFace standard_faces[] = {
    {"std:ok", Symbol::check, QColor(0, 140, 0), "OK"},
    {"std:run", Symbol::check, QColor(0, 140, 0), "Run"},
    {"std:cancel", Symbol::cross, QColor(200, 0, 0), "Cancel"},
    {"std:close", Symbol::cross, QColor(200, 0, 0), "Close"},
    {"std:help", Symbol::question, QColor(0, 70, 200), "Help"},
    {"std:setup", Symbol::spanner, QColor(90, 90, 110), "Set Up..."},
    {"std:other", Symbol::folder, QColor(170, 120, 20), "Other"},
};

// Offsets are fractions of the box's shorter side, measured from its centre with y growing
// downwards, so a symbol keeps its shape in a box of any proportions. The pen is a seventh of that
// side but at least 2 pixels wide.
void draw_symbol(QPainter& painter, Symbol symbol, const QColor& colour, const QRectF& box) {
    const double s = std::min(box.width(), box.height());
    const QPointF c = box.center();
    QPen pen(colour, std::max(2.0, s / 7), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    switch (symbol) {
        case Symbol::check: {
            QPainterPath path;
            path.moveTo(c + QPointF(-0.38 * s, 0.0));
            path.lineTo(c + QPointF(-0.1 * s, 0.3 * s));
            path.lineTo(c + QPointF(0.4 * s, -0.32 * s));
            painter.drawPath(path);
            break;
        }
        case Symbol::cross:
            painter.drawLine(c + QPointF(-0.3 * s, -0.3 * s), c + QPointF(0.3 * s, 0.3 * s));
            painter.drawLine(c + QPointF(0.3 * s, -0.3 * s), c + QPointF(-0.3 * s, 0.3 * s));
            break;
        case Symbol::question: {
            QFont font = painter.font();
            font.setBold(true);
            font.setPixelSize(int(s * 0.95));
            painter.setFont(font);
            painter.drawText(box, Qt::AlignCenter, QStringLiteral("?"));
            break;
        }
        case Symbol::folder: {
            // The body runs from 0.22 above the centre to 0.30 below it; the tab rises a further
            // 0.12, so the whole shape sits roughly centred.
            const QRectF body(c.x() - 0.4 * s, c.y() - 0.22 * s, 0.8 * s, 0.52 * s);
            QPainterPath path;
            path.moveTo(body.bottomLeft());
            path.lineTo(body.left(), body.top() - 0.12 * s);
            path.lineTo(body.left() + 0.3 * s, body.top() - 0.12 * s);
            path.lineTo(body.left() + 0.38 * s, body.top());
            path.lineTo(body.topRight());
            path.lineTo(body.bottomRight());
            path.closeSubpath();
            painter.setBrush(colour.lighter(160));
            painter.drawPath(path);
            break;
        }
        case Symbol::spanner: {
            painter.drawLine(c + QPointF(-0.3 * s, 0.3 * s), c + QPointF(0.15 * s, -0.15 * s));
            painter.setBrush(Qt::NoBrush);
            // The ring's centre is about 0.10 from the handle's end and its radius is 0.16, so the
            // two overlap and read as one tool.
            painter.drawEllipse(c + QPointF(0.22 * s, -0.22 * s), 0.16 * s, 0.16 * s);
            break;
        }
    }
}

QPixmap draw_standard(const StandardFace& face, QSize size) {
    // An invalid or empty size falls back to 48 by 32. The label then gets 32 * 0.36 = 11.52
    // pixels of height with a 9-pixel font, and the symbol the 19.48 between that and a 1-pixel
    // top margin.
    QPixmap pixmap(size.isValid() && !size.isEmpty() ? size : QSize(48, 32));
    // A new pixmap's content is undefined until it is filled.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF all(pixmap.rect());
    const double text_height = all.height() * 0.36;
    draw_symbol(painter, face.symbol, face.colour, all.adjusted(0, 1, 0, -text_height));
    // Starts again from the application font, because drawing the question mark leaves a large
    // bold font in the painter.
    QFont font = QApplication::font();
    font.setPixelSize(std::max(7, int(text_height * 0.8)));
    painter.setFont(font);
    painter.setPen(QColor(30, 30, 30));
    painter.drawText(QRectF(0, all.height() - text_height, all.width(), text_height), Qt::AlignCenter,
                     QString::fromLatin1(face.label));
    return pixmap;
}

}  // namespace

// `grey` must hold width * height bytes, row after row without padding. Multiplying by 0x010101
// copies the byte into red, green and blue: 0x80 becomes 0xFF808080, fully opaque.
FaceImage grey_face(int width, int height, const std::uint8_t* grey) {
    FaceImage face{width, height, std::vector<std::uint32_t>(std::size_t(width) * std::size_t(height))};
    for (std::size_t i = 0; i < face.argb.size(); ++i)
        face.argb[i] = 0xFF000000u | (std::uint32_t(grey[i]) * 0x010101u);
    return face;
}

// A second registration under the same name replaces the first; pixmaps already handed out keep
// their old picture.
void register_face(const std::string& name, FaceImage image) { registered()[name] = std::move(image); }

// Checks the same three sources as face_pixmap, so a new source has to be added to both.
bool face_exists(const std::string& name) {
    if (registered().contains(name) || name == "std:error" || name == "std:info") return true;
    for (const StandardFace& face : standard_faces)
        if (name == face.name) return true;
    return false;
}

void register_title_face(const std::string& name, int width, int height, const std::vector<std::string>& lines,
                         const std::vector<std::string>& strip) {
    QImage picture(width, height, QImage::Format_ARGB32);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, height);
    sky.setColorAt(0, QColor(20, 40, 90));
    sky.setColorAt(1, QColor(70, 110, 170));
    painter.fillRect(picture.rect(), sky);
    // The strip along the bottom, each face scaled to the same square.
    const int gap = 6;
    const int count = int(strip.size());
    // The largest square that fits both a third of the height and the width shared out with gaps.
    // At 320 by 200 with 4 faces it is min(66, 290 / 4 = 72) = 66. An empty strip gives 0 and
    // avoids dividing by zero.
    const int side = count > 0 ? std::min(height / 3, (width - gap * (count + 1)) / count) : 0;
    const int strip_y = height - side - gap;
    for (int k = 0; k < count; ++k) {
        // The last term centres the row: in that example (320 - 288 - 6) / 2 = 13, so the squares
        // run from x = 19 to 301.
        const QRect place(gap + k * (side + gap) + (width - count * (side + gap) - gap) / 2, strip_y, side, side);
        painter.drawPixmap(place, face_pixmap(strip[std::size_t(k)], {}));
        painter.setPen(QColor(230, 230, 230));
        // A one-pixel outline extends one pixel beyond its rectangle to the right and below, hence
        // the shrinking.
        painter.drawRect(place.adjusted(0, 0, -1, -1));
    }
    QFont font = QApplication::font();
    font.setBold(true);
    // Shares the space above the strip among the lines, but never goes below 12 pixels. Two lines
    // above a strip at y = 128 get 122 / 2 - 4 = 57 each; the first then starts with a 45-pixel
    // font, the second with 34.
    const int line_height = std::max(12, (strip_y - gap) / std::max<int>(1, int(lines.size())) - 4);
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const QString line = QString::fromStdString(lines[k]);
        int pixels = int(line_height * (k == 0 ? 0.8 : 0.6));
        // Shrinks the font a pixel at a time until the line fits. It stops at 7 pixels, even if
        // the line is still too wide.
        do {
            font.setPixelSize(pixels);
        } while (QFontMetrics(font).horizontalAdvance(line) > width - 2 * gap && --pixels > 6);
        painter.setFont(font);
        painter.setPen(k == 0 ? QColor(255, 230, 120) : QColor(235, 240, 255));
        painter.drawText(QRect(0, gap + int(k) * (line_height + 2), width, line_height), Qt::AlignCenter, line);
    }
    // Finishes painting before the pixels are read.
    painter.end();
    FaceImage face{width, height, std::vector<std::uint32_t>(std::size_t(width) * std::size_t(height))};
    // Rows are copied one by one into the packed layout that face_pixmap expects, width * 4 bytes
    // each.
    for (int y = 0; y < height; ++y)
        std::memcpy(face.argb.data() + std::size_t(y) * std::size_t(width), picture.constScanLine(y), std::size_t(width) * 4);
    register_face(name, std::move(face));
}

QPixmap face_pixmap(const std::string& name, QSize size) {
    if (auto found = registered().find(name); found != registered().end()) {
        const FaceImage& face = found->second;
        QImage image(reinterpret_cast<const uchar*>(face.argb.data()), face.width, face.height,
                     face.width * 4, QImage::Format_ARGB32);
        // The QImage only borrows the map's pixels. The copy gives the result its own, so
        // replacing the face later cannot affect it.
        return QPixmap::fromImage(image.copy());
    }
    if (name == "std:error" || name == "std:info") {
        const auto which = name == "std:error" ? QStyle::SP_MessageBoxCritical : QStyle::SP_MessageBoxInformation;
        // `size` is ignored here; the style's icon is asked for at 48 by 48.
        return QApplication::style()->standardIcon(which).pixmap(48, 48);
    }
    for (const StandardFace& face : standard_faces)
        if (name == face.name) return draw_standard(face, size);
    return {};
}
