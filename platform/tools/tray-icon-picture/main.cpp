// Draws the service's icon (resource "ICON" 1075): a card with its chip on a green tile.
//
//   tray-icon-picture OUTPUT.png    (resources/images/tray-icon.png holds what it made)
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>

// Returns 2 for wrong usage, 1 when the picture cannot be saved and 0 on success.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tray-icon-picture OUTPUT.png\n");
        return 2;
    }
    const QGuiApplication application(argc, argv);
    constexpr int kSize = 64;
    QImage image(kSize, kSize, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, and the corners outside the rounded tile must stay
    // transparent.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    QPainterPath tile;
    tile.addRoundedRect(QRectF(2, 2, 60, 60), 12, 12);
    QLinearGradient green(0, 0, 0, kSize);
    green.setColorAt(0, QColor(0, 128, 64));
    green.setColorAt(1, QColor(0, 85, 0));
    painter.fillPath(tile, green);

    // The origin moves to the middle of the card before the rotation, so the card turns about its
    // own centre and all later coordinates are relative to it.
    painter.translate(32, 34);
    painter.rotate(-12);
    QPainterPath card;
    card.addRoundedRect(QRectF(-22, -14, 44, 28), 4, 4);
    painter.fillPath(card, Qt::white);
    QPainterPath chip;
    chip.addRoundedRect(QRectF(-16, -7, 12, 10), 2, 2);
    painter.fillPath(chip, QColor(230, 180, 40));
    painter.setPen(QPen(QColor(160, 110, 10), 1));
    painter.drawLine(QPointF(-16, -2), QPointF(-4, -2));
    painter.drawLine(QPointF(-10, -7), QPointF(-10, 3));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 85, 0));
    for (int i = 0; i < 4; ++i) {
        // The left edges fall at -16, -7, 2 and 11; the last mark ends at 17, inside the card's
        // edge at 22.
        painter.drawRect(QRectF(-16 + i * 9, 7, 6, 2.5));
    }
    // The painter must let go of the image before it is saved.
    painter.end();
    return image.save(QString::fromLocal8Bit(argv[1]), "PNG") ? 0 : 1;
}
