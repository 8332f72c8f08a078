#include "ui/Icons.h"

#include <QFile>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

// The resource initialiser lives outside any namespace.
static void InitIconResources() {
    Q_INIT_RESOURCE(VantorelIcons);
}

namespace ui {
QIcon LoadIconResource(int id) {
    static const bool initialised = (InitIconResources(), true);
    (void)initialised;
    const QString path = QStringLiteral(":/vmfx/%1.svg").arg(id);
    if (!QFile::exists(path))
        return {};
    QSvgRenderer renderer(path);
    if (!renderer.isValid())
        return {};
    QIcon icon;
    // Rendered at the sizes buttons and window frames ask for, so nothing is scaled twice.
    for (int size : {16, 24, 32, 48}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        renderer.render(&painter);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}
} // namespace ui
