/*
 * Passes the name to the core's key function as UTF-8.
 */
#include "run/groupname.h"

#include "core/session.h"

namespace run {

QString groupKey(const QString& name) {
    return QString::fromStdString(core::groupKey(name.toStdString()));
}

} // namespace run
