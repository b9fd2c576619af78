/*
 * Makes pictures of the unit's state by rewriting one transform in an SVG from the resources: the
 * gauge's needle turns and the rotameter's float rises. The icon is rendered from the rotameter
 * picture.
 */
#include "main/drawing.h"

#include <QFile>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace {

QByteArray resource(const QString& name) {
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The picture with the transform of one group replaced.
QByteArray withTransform(const QByteArray& svg, const QByteArray& resting,
                         const QByteArray& transform) {
    QByteArray picture = svg;
    return picture.replace(resting, transform);
}

} // namespace

QByteArray unitDrawing(double psig) {
    static const QByteArray svg = resource(QStringLiteral(":/images/inter.svg"));
    // The resting transform must stand in the SVG exactly as written here: if it is not found,
    // replace() changes nothing and the needle does not move. The SVG is read once and each call
    // edits a copy.
    return withTransform(svg, "transform=\"rotate(0 100 132)\"",
                         "transform=\"rotate(" + QByteArray::number(needleAngle(psig), 'f', 2) +
                             " 100 132)\"");
}

QByteArray rotameterDrawing(double reading) {
    static const QByteArray svg = resource(QStringLiteral(":/images/rotametro-boton.svg"));
    // In SVG, y grows downwards, so the minus sign lifts the float: a rise of 5 gives translate(0
    // -5.00).
    return withTransform(svg, "transform=\"translate(0 0)\"",
                         "transform=\"translate(0 -" +
                             QByteArray::number(floatRise(reading), 'f', 2) + ")\"");
}

QIcon rotameterIcon(double reading) {
    QSvgRenderer renderer(rotameterDrawing(reading));
    QIcon icon;
    // Drawn at the button's icon sizes on ordinary and high-density screens.
    for (const int scale : {1, 2, 3}) {
        QPixmap pixmap(renderer.defaultSize() * 1.2 * scale);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        renderer.render(&painter);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}
