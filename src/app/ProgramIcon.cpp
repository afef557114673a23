#include "app/ProgramIcon.h"

// The icons live in this library's resources; a static library's resources must be registered by
// hand, from the global namespace.
static void registerProgramIcons()
{
    Q_INIT_RESOURCE(lintora);
}

namespace lintora {

QIcon programIcon()
{
    registerProgramIcons();
    QIcon icon;
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/lintora-%1.png").arg(size), QSize(size, size));
    return icon;
}

} // namespace lintora
