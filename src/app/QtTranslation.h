#pragma once

class QTranslator;

namespace lintora {

// Makes Qt's own texts Japanese like the rest of the program, whatever the machine's locale: the
// standard buttons of the message boxes (はい, いいえ, OK, キャンセル), the edit fields' context menu,
// the keys shown beside menu items. Loads qtbase_ja.qm from Qt's translations folder and installs
// it in the running application, which owns it. Returns the installed translator, or nullptr when
// the catalogue is missing (Qt's English texts stay then).
QTranslator* installQtJapaneseTexts();

} // namespace lintora
