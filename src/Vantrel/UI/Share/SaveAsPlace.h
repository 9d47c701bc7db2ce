#pragma once
// Where "Save image as…" puts the shared picture: the folder it starts in, the name it suggests there,
// and the file a typed name stands for (a bare name in the shown folder, or a path of its own).
#include <QString>

namespace Vantrel::SaveAsPlace {

// The user's Pictures folder, or the home folder where there is none.
QString startFolder();
// "Vantrel Screenshot.png", or the first "Vantrel Screenshot <n>.png" not yet taken in folder, so that
// accepting the suggestion never replaces an earlier picture.
QString suggestedName(const QString &folder);
// The file that typed names: an absolute path, a path under the home folder ("~/…"), or a name or
// relative path inside folder; ".png" is added to a name without a suffix. Empty when it names no
// file (nothing typed, or a folder).
QString resolve(const QString &typed, const QString &folder);

} // namespace Vantrel::SaveAsPlace
