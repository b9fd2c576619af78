#pragma once

#include "run/export.h"

#include <QMenu>
#include <functional>

// The menu of an "Exportar CSV" button: the two CSV forms, each handed to `save`.
inline QMenu* csvDialectMenu(QWidget* parent, const std::function<void(run::CsvDialect)>& save) {
    auto* menu = new QMenu(parent);
    menu->addAction(QStringLiteral("Punto y coma y coma decimal (hoja de cálculo en español)..."),
                    parent, [save] { save(run::CsvDialect::Comma); });
    menu->addAction(QStringLiteral("Coma y punto decimal..."), parent,
                    [save] { save(run::CsvDialect::Point); });
    return menu;
}
