/*
 * Builds the rows of the flag screen and sends each read or write to the manager that owns the
 * key. A row holds its key as a variant, and the type inside it decides between the local and the
 * remote manager. Calls from the screen give a section and an id, which row() turns into a row for
 * the typed overloads. Changes reach the managers first and then go through rebuild(), which reads
 * the override states back and signals.
 */
#include "Vantrel/UI/Debug/FeatureFlagViewModel.h"

namespace Vantrel {

namespace {

// Key appears in no parameter, so callers must name it, while Manager is deduced from the
// argument.
template <typename Key, typename Manager>
QList<FeatureFlagModel> rowsOf(const Manager &manager) {
    QList<FeatureFlagModel> rows;
    for (const Key key : Flagpole::allCases<Key>())
        rows.append({Flagpole::rawValue(key), key, manager.hasLocalOverride(key)});
    return rows;
}

// The id and the remote mark together are what row() needs to find the same row again.
QVariantList variantsOf(const QList<FeatureFlagModel> &rows, bool remote) {
    QVariantList list;
    for (const FeatureFlagModel &row : rows)
        list.append(QVariantMap{{QStringLiteral("id"), row.id},
                                {QStringLiteral("remote"), remote},
                                {QStringLiteral("hasLocalOverride"), row.hasLocalOverride}});
    return list;
}

} // namespace

FeatureFlagViewModel::Dependencies
FeatureFlagViewModel::Dependencies::resolve(Platform::Container &container) {
    return {.localFeatureFlagManager = container.resolve(Flagpole::localFeatureFlagManagerKey),
            .remoteFeatureFlagManager = container.resolve(Flagpole::remoteFeatureFlagManagerKey)};
}

FeatureFlagViewModel::FeatureFlagViewModel(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , dependencies_(std::move(dependencies)) {
    rebuild();
}

// Both lists are replaced, so a pointer from row() or a reference to an old row must not be used
// afterwards.
void FeatureFlagViewModel::rebuild() {
    localFlagModels_ = rowsOf<Flagpole::LocalFeatureFlagKey>(*dependencies_.localFeatureFlagManager);
    remoteFlagModels_ = rowsOf<Flagpole::RemoteFeatureFlagKey>(*dependencies_.remoteFeatureFlagManager);
    emit flagsChanged();
}

bool FeatureFlagViewModel::isEnabled(const FeatureFlagModel &flag) const {
    return std::visit(
        [this](auto key) {
            // The branch is chosen at compile time for each key type, so each manager is only
            // asked about its own kind of key. With a plain if, both calls would have to compile
            // for both types.
            if constexpr (std::is_same_v<decltype(key), Flagpole::LocalFeatureFlagKey>)
                return dependencies_.localFeatureFlagManager->boolFor(key);
            else
                return dependencies_.remoteFeatureFlagManager->boolFor(key);
        },
        flag.key);
}

void FeatureFlagViewModel::setEnabled(bool value, const FeatureFlagModel &flag) {
    std::visit(
        [this, value](auto key) {
            if constexpr (std::is_same_v<decltype(key), Flagpole::LocalFeatureFlagKey>)
                dependencies_.localFeatureFlagManager->setLocalOverride(value, key);
            else
                dependencies_.remoteFeatureFlagManager->setLocalOverride(value, key);
        },
        flag.key);
    // The flag passed in may be an element of the lists replaced here, so nothing may read it
    // after this call.
    rebuild();
}

// The rows are rebuilt once at the end, so the whole reset gives a single flagsChanged however
// many keys there are.
void FeatureFlagViewModel::resetOverrides() {
    for (const auto key : Flagpole::allCases<Flagpole::LocalFeatureFlagKey>())
        dependencies_.localFeatureFlagManager->setLocalOverride(std::nullopt, key);
    for (const auto key : Flagpole::allCases<Flagpole::RemoteFeatureFlagKey>())
        dependencies_.remoteFeatureFlagManager->setLocalOverride(std::nullopt, key);
    rebuild();
}

QVariantList FeatureFlagViewModel::localFlags() const {
    return variantsOf(localFlagModels_, false);
}

QVariantList FeatureFlagViewModel::remoteFlags() const {
    return variantsOf(remoteFlagModels_, true);
}

// Both lists are const lvalues of one type here, so the choice yields the member itself and not a
// temporary copy. The returned pointer therefore outlives the loop and holds until the next
// rebuild.
const FeatureFlagModel *FeatureFlagViewModel::row(bool remote, const QString &id) const {
    for (const FeatureFlagModel &flag : remote ? remoteFlagModels_ : localFlagModels_)
        if (flag.id == id)
            return &flag;
    return nullptr;
}

bool FeatureFlagViewModel::isEnabled(bool remote, const QString &id) const {
    const FeatureFlagModel *flag = row(remote, id);
    return flag && isEnabled(*flag);
}

void FeatureFlagViewModel::setEnabled(bool value, bool remote, const QString &id) {
    // A copy: rebuilding replaces the rows.
    if (const FeatureFlagModel *flag = row(remote, id))
        setEnabled(value, FeatureFlagModel(*flag));
}

} // namespace Vantrel
