#pragma once
// The refreshes and page loads of one plug-in list on screen, with the flags its view shows. Each
// call starts its own load (the manager merges overlapping ones); only the latest refresh clears the
// refreshing flag and decides the error, so a refresh that ends first cannot bring the page row back
// while a later one still runs. Failures are logged with the list's own messages. Main thread.
#include "Logging/Log.h"
#include "Platform/Async/TaskHandle.h"
#include "Tarvik/Plugin.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <exception>
#include <functional>

namespace Vantrel {

class PluginListLoads : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by a plug-in list's view model")
    Q_PROPERTY(bool refreshing READ isRefreshing NOTIFY changed)
    Q_PROPERTY(bool fetchingMore READ isFetchingMore NOTIFY changed)

public:
    // What a plug-in screen's main area shows.
    enum class Content { List, Spinner, Error, Empty, Nothing };
    Q_ENUM(Content)

    using Load = std::function<QCoro::Task<QList<Tarvik::Plugin>>()>;
    struct Operations {
        Load refresh;
        Load fetchMore;
        QString refreshFailure;   // logged when a refresh fails
        QString fetchMoreFailure; // logged when a page load fails
        // Called with the list of a refresh that succeeded and is the latest.
        std::function<void(const QList<Tarvik::Plugin> &)> refreshed;
    };

    PluginListLoads(Operations operations, Logging::Log log, QObject *parent = nullptr);

    // Clears the error, sets the refreshing flag and starts a refresh.
    void refresh();
    // Sets the fetching flag and starts a page load; a failure leaves the refresh error alone.
    void fetchMore();

    bool isRefreshing() const { return refreshing_; }
    bool isFetchingMore() const { return fetchingMore_; }
    std::exception_ptr refreshError() const { return refreshError_; }

signals:
    void changed();

private:
    QCoro::Task<> runRefresh(Platform::TaskSlot::Generation generation);
    QCoro::Task<> runFetchMore(Platform::TaskSlot::Generation generation);

    Operations operations_;
    Logging::Log log_;
    bool refreshing_ = false;
    bool fetchingMore_ = false;
    std::exception_ptr refreshError_;
    Platform::TaskSlot refreshes_;
    Platform::TaskSlot pages_;
};

} // namespace Vantrel
