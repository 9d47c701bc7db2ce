// The QML modules the benchmarks' views load, imported once for the program: an import defines the
// plugin's instance, which two sources of one program cannot both define.
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(VantrelPlugin)
Q_IMPORT_QML_PLUGIN(StyleguidePlugin)
Q_IMPORT_QML_PLUGIN(TVKMarkdownPlugin)
