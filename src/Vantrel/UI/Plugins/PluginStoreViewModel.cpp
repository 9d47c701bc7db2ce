/*
 * Drives the store list and the installs and uninstalls started from it. An install asked for
 * through requestInstall first passes the authentication check; each update is then marked as
 * under way and runs as a detached coroutine, which clears the mark whether the service call
 * succeeded, failed or was cancelled. A row's installed state is not touched here: it comes with
 * the lists the service publishes.
 */
#include "Vantrel/UI/Plugins/PluginStoreViewModel.h"

#include "Platform/Async/Error.h"
#include "Platform/Async/Spawn.h"
#include "TVKMarkdown/Views/LinkPolicy.h"
#include "Tarvik/DomainServices.h"
#include "Vantrel/SharedServices.h"
#include "Vantrel/UI/Blocking/ServiceLinks.h"

#include <QPointer>

namespace Vantrel {

namespace {

bool needsUserAuthentication(Tarvik::Plugin::Auth auth) {
    using Auth = Tarvik::Plugin::Auth;
    return auth == Auth::oauth || auth == Auth::userHTTP || auth == Auth::unsupported;
}

} // namespace

PluginStoreViewModel::Dependencies
PluginStoreViewModel::Dependencies::resolve(Platform::Container &container) {
    return {
        .plugins = container.resolve(Tarvik::pluginServiceKey),
        .log = *container.resolve(logKey),
        .webInterface = *container.resolve(webInterfaceKey),
        .linkPolicy = container.resolve(linkPolicyKey),
    };
}

// hasNoPlugins_ is set by the refreshed callback from a refresh's own result, not from the
// published list, so an empty list before the first refresh is not taken for an empty store.
PluginStoreViewModel::PluginStoreViewModel(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , dependencies_(std::move(dependencies))
    , loads_(
          {
              .refresh = [plugins = dependencies_.plugins] { return plugins->refreshAvailablePlugins(); },
              .fetchMore = [plugins = dependencies_.plugins] { return plugins->fetchMoreAvailablePlugins(); },
              .refreshFailure = QStringLiteral("Unable to refresh available plugins"),
              .fetchMoreFailure = QStringLiteral("Unable to fetch more available plugins"),
              .refreshed = [this](const QList<Tarvik::Plugin> &list) { hasNoPlugins_ = list.isEmpty(); },
          },
          dependencies_.log) {
    connect(&loads_, &PluginListLoads::changed, this, &PluginStoreViewModel::changed);
    bag_ += dependencies_.plugins->availablePluginsPublisher().subscribe(
        this, [this](const QList<Tarvik::Plugin> &list) {
            plugins_.setPlugins(list);
            emit changed();
        });
    bag_ += dependencies_.plugins->hasMoreAvailablePluginsPublisher().subscribe(this, [this](bool hasMore) {
        hasMoreItems_ = hasMore;
        emit changed();
    });
}

PluginListLoads::Content PluginStoreViewModel::content() const {
    using Content = PluginListLoads::Content;
    if (!plugins_.plugins().isEmpty())
        return Content::List;
    if (loads_.isRefreshing())
        return Content::Spinner;
    if (loads_.refreshError())
        return Content::Error;
    // Nothing covers the time before a first refresh, when it is not yet known whether the store
    // is empty.
    return hasNoPlugins_ ? Content::Empty : Content::Nothing;
}

void PluginStoreViewModel::install(const QString &pluginID) {
    startUpdate(pluginID, Change::install);
}

void PluginStoreViewModel::uninstall(const QString &pluginID) {
    startUpdate(pluginID, Change::uninstall);
}

void PluginStoreViewModel::requestInstall(const QString &pluginID) {
    const auto &list = plugins_.plugins();
    const auto plugin = std::find_if(list.cbegin(), list.cend(),
                                     [&pluginID](const Tarvik::Plugin &p) { return p.id == pluginID; });
    // An id that is not in the list is ignored, as its kind of authentication cannot be looked up.
    if (plugin == list.cend())
        return;
    if (needsUserAuthentication(plugin->auth)) {
        showsAuthRequiredAlert_ = true;
        emit changed();
        return;
    }
    install(pluginID);
}

void PluginStoreViewModel::openWebInterface() {
    closeAuthRequiredAlert();
    // The alert is already closed by now, so an invalid address closes it and opens nothing.
    if (dependencies_.webInterface.isValid())
        ServiceLinks::open(dependencies_.webInterface, *dependencies_.linkPolicy);
}

void PluginStoreViewModel::closeAuthRequiredAlert() {
    if (!showsAuthRequiredAlert_)
        return;
    showsAuthRequiredAlert_ = false;
    emit changed();
}

void PluginStoreViewModel::startUpdate(const QString &pluginID, Change change) {
    // Marked before the task starts, so that a call that finishes at once clears the mark after it
    // was set and not before.
    setUpdating(pluginID, true);
    Platform::spawn(update(pluginID, change));
}

// pluginID is taken by value because the coroutine can outlive the caller's string.
QCoro::Task<> PluginStoreViewModel::update(QString pluginID, Change change) {
    QPointer<PluginStoreViewModel> self(this);
    // Copied into the coroutine frame: this model may be gone after the await, and the log is
    // still needed then to report a failure.
    const auto plugins = dependencies_.plugins;
    const Logging::Log log = dependencies_.log;
    try {
        auto call = change == Change::install ? plugins->install(pluginID) : plugins->uninstall(pluginID);
        co_await std::move(call);
    } catch (const Platform::CancelledError &) {
    } catch (const std::exception &e) {
        log.error(change == Change::install ? QStringLiteral("Unable to install plugin")
                                            : QStringLiteral("Unable to uninstall plugin"),
                  e);
    }
    // The service call can outlast this model; without the check, a store closed in the middle of
    // an install would be written to after its destruction.
    if (self)
        setUpdating(pluginID, false);
}

void PluginStoreViewModel::setUpdating(const QString &pluginID, bool updating) {
    if (updating)
        updatingPluginIDs_.insert(pluginID);
    else
        updatingPluginIDs_.remove(pluginID);
    plugins_.setUpdatingIDs(updatingPluginIDs_);
    emit changed();
}

} // namespace Vantrel
