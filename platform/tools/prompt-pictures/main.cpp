// Draws the two pictures of the card re-insert prompt (450 x 95 JPEG):
//   prompt-pictures OUTPUT_DIR  ->  card-out.jpg (pull the card out and insert it again)
//                                   card-in.jpg  (insert the card)
// The pictures are committed in resources/images/; run this only to make them anew.
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>

namespace {

constexpr int kWidth = 450;
constexpr int kHeight = 95;

// A card reader seen from the front, with the card half in its slot; the arrow shows which way
// the card goes.
void DrawReader(QPainter& p, bool cardOut) {
    p.setPen(QPen(QColor(60, 60, 60), 1.5));
    p.setBrush(QColor(90, 96, 104));
    p.drawRoundedRect(QRectF(10, 52, 92, 32), 6, 6);  // reader body
    p.setBrush(QColor(30, 30, 30));
    p.drawRect(QRectF(22, 50, 68, 5));  // slot

    const qreal cardTop = cardOut ? 8 : 20;
    p.setBrush(QColor(0, 110, 180));
    p.drawRoundedRect(QRectF(26, cardTop, 60, 34), 3, 3);  // card above the slot
    p.setBrush(QColor(220, 180, 60));
    p.drawRoundedRect(QRectF(34, cardTop + 10, 14, 11), 2, 2);  // chip

    p.setPen(QPen(QColor(200, 0, 0), 3));
    p.setBrush(QColor(200, 0, 0));
    QPainterPath arrow;
    const qreal x = 112;
    if (cardOut) {  // up, then down again
        arrow.moveTo(x, 42);
        arrow.lineTo(x, 14);
        p.drawPath(arrow);
        p.drawPolygon(QPolygonF({QPointF(x - 6, 18), QPointF(x + 6, 18), QPointF(x, 8)}));
        p.drawLine(QPointF(x + 16, 14), QPointF(x + 16, 42));
        p.drawPolygon(QPolygonF({QPointF(x + 10, 38), QPointF(x + 22, 38), QPointF(x + 16, 48)}));
    } else {  // down into the slot
        p.drawLine(QPointF(x + 8, 14), QPointF(x + 8, 42));
        p.drawPolygon(QPolygonF({QPointF(x + 2, 38), QPointF(x + 14, 38), QPointF(x + 8, 48)}));
    }
}

QImage Picture(const QString& step, bool cardOut) {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(QColor(255, 255, 255));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(180, 180, 180), 1));
    p.drawRect(0, 0, kWidth - 1, kHeight - 1);
    DrawReader(p, cardOut);

    QFont font("AR PL UMing TW");
    font.setPixelSize(15);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(0, 0, 0));
    p.drawText(QRectF(148, 10, 298, 30), Qt::AlignLeft | Qt::AlignVCenter,
               QString::fromUtf8("啟動交易安全機制，請依下列步驟操作："));

    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 0, 0));
    p.drawPolygon(QPolygonF({QPointF(160, 56), QPointF(160, 72), QPointF(172, 64)}));
    font.setPixelSize(22);
    p.setFont(font);
    p.setPen(QColor(200, 0, 0));
    p.drawText(QRectF(180, 46, 260, 36), Qt::AlignLeft | Qt::AlignVCenter, step);
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: prompt-pictures OUTPUT_DIR\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString dir = QString::fromLocal8Bit(argv[1]);
    const bool ok =
        Picture(QString::fromUtf8("請拔出晶片卡再插入"), true)
            .save(dir + "/card-out.jpg", "JPEG", 92) &&
        Picture(QString::fromUtf8("請插入晶片卡"), false).save(dir + "/card-in.jpg", "JPEG", 92);
    return ok ? 0 : 1;
}
