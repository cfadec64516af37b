#include "faces.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>

#include <map>

#include "face_pixmaps.h"

namespace {

std::map<std::string, FaceImage>& registered() {
    static std::map<std::string, FaceImage> faces;
    return faces;
}

enum class Symbol { check, cross, question, spanner };

struct StandardFace {
    const char* name;
    Symbol symbol;
    QColor colour;
    const char* label;
};

const StandardFace standard_faces[] = {
    {"std:ok", Symbol::check, QColor(0, 140, 0), "OK"},
    {"std:run", Symbol::check, QColor(0, 140, 0), "Run"},
    {"std:cancel", Symbol::cross, QColor(200, 0, 0), "Cancel"},
    {"std:close", Symbol::cross, QColor(200, 0, 0), "Close"},
    {"std:help", Symbol::question, QColor(0, 70, 200), "Help"},
    {"std:setup", Symbol::spanner, QColor(90, 90, 110), "Set Up..."},
};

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
        case Symbol::spanner: {
            painter.drawLine(c + QPointF(-0.3 * s, 0.3 * s), c + QPointF(0.15 * s, -0.15 * s));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(c + QPointF(0.22 * s, -0.22 * s), 0.16 * s, 0.16 * s);
            break;
        }
    }
}

QPixmap draw_standard(const StandardFace& face, QSize size) {
    QPixmap pixmap(size.isValid() && !size.isEmpty() ? size : QSize(48, 32));
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF all(pixmap.rect());
    const double text_height = all.height() * 0.36;
    draw_symbol(painter, face.symbol, face.colour, all.adjusted(0, 1, 0, -text_height));
    QFont font = QApplication::font();
    font.setPixelSize(std::max(7, int(text_height * 0.8)));
    painter.setFont(font);
    painter.setPen(QColor(30, 30, 30));
    painter.drawText(QRectF(0, all.height() - text_height, all.width(), text_height), Qt::AlignCenter,
                     QString::fromLatin1(face.label));
    return pixmap;
}

}  // namespace

FaceImage grey_face(int width, int height, const std::uint8_t* grey) {
    FaceImage face{width, height, std::vector<std::uint32_t>(std::size_t(width) * std::size_t(height))};
    for (std::size_t i = 0; i < face.argb.size(); ++i)
        face.argb[i] = 0xFF000000u | (std::uint32_t(grey[i]) * 0x010101u);
    return face;
}

void register_face(const std::string& name, FaceImage image) { registered()[name] = std::move(image); }

bool face_exists(const std::string& name) {
    if (registered().contains(name) || name == "std:error" || name == "std:info") return true;
    for (const StandardFace& face : standard_faces)
        if (name == face.name) return true;
    return false;
}

QPixmap face_pixmap(const std::string& name, QSize size) {
    if (auto found = registered().find(name); found != registered().end()) {
        const FaceImage& face = found->second;
        QImage image(reinterpret_cast<const uchar*>(face.argb.data()), face.width, face.height,
                     face.width * 4, QImage::Format_ARGB32);
        return QPixmap::fromImage(image.copy());
    }
    if (name == "std:error" || name == "std:info") {
        const auto which = name == "std:error" ? QStyle::SP_MessageBoxCritical : QStyle::SP_MessageBoxInformation;
        return QApplication::style()->standardIcon(which).pixmap(48, 48);
    }
    for (const StandardFace& face : standard_faces)
        if (name == face.name) return draw_standard(face, size);
    return {};
}
