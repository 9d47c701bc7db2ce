#include "VantrelApp/Intents/AskChannelServer.h"

#include "Platform/Async/Spawn.h"
#include "Platform/Async/TaskHandle.h"
#include "Platform/Intents/IntentRunner.h"
#include "Vantrel/SharedServices.h"
#include "VantrelApp/Intents/AskIntent.h"
#include "VantrelApp/Intents/AskProtocol.h"

namespace VantrelApp {

namespace {

using Platform::LaunchChannel;
using Platform::Intents::IntentParameter;
using Platform::Intents::IntentResult;

void refuse(const std::shared_ptr<LaunchChannel> &channel, const Platform::Error &error) {
    refuseAsk(*channel, QString::fromUtf8(error.what()));
}

// The host of a run whose user sits at the other end of a channel.
class ChannelHost final : public Platform::Intents::IntentHost {
public:
    explicit ChannelHost(std::shared_ptr<LaunchChannel> channel)
        : channel_(std::move(channel)) {}

    QCoro::Task<std::optional<QString>> askValue(IntentParameter parameter, QString dialog) override {
        const auto channel = channel_;
        channel->send(encodeReply(AskQuestion{parameter.name, parameter.kind, dialog}));
        try {
            const std::optional<QByteArray> message = co_await channel->nextMessage();
            if (!message)
                co_return std::nullopt;
            co_return decodeAnswer(*message);
        } catch (const AskProtocolError &error) {
            refuse(channel, error);
        } catch (const Platform::LaunchMessageError &error) {
            refuse(channel, error);
        }
        co_return std::nullopt;
    }
    void present(const IntentResult &result) override { channel_->send(encodeReply(result)); }
    void fail(const QString &text) override { channel_->send(encodeReply(AskFailure{text})); }

private:
    std::shared_ptr<LaunchChannel> channel_;
};

// Closes the channel when its run ends, however it ends.
struct ChannelCloser {
    std::shared_ptr<LaunchChannel> channel;
    ~ChannelCloser() { channel->close(); }
};

QCoro::Task<void> stopWhenDue(std::shared_ptr<Platform::Clock> clock, std::chrono::milliseconds due,
                              std::stop_source late, std::stop_token stop) {
    co_await clock->sleep(due, std::move(stop));
    late.request_stop();
}

// The request, or nothing once the start hung up or was refused: the time limit runs from the
// hand-over until the request is whole, so a start that sends part of it and then waits holds its
// place and its bytes only so long.
QCoro::Task<std::optional<QByteArray>> receiveRequest(std::shared_ptr<LaunchChannel> channel,
                                                      std::shared_ptr<Platform::Clock> clock, int requestMs) {
    std::stop_source late;
    const auto deadline = Platform::TaskHandle::start([clock, requestMs, late](std::stop_token stop) {
        return stopWhenDue(clock, std::chrono::milliseconds(requestMs), late, std::move(stop));
    });
    try {
        co_return co_await channel->nextMessage(late.get_token());
    } catch (const Platform::CancelledError &) {
        refuseAsk(*channel, QStringLiteral("The ask took too long to reach the running Vantrel."));
    }
    co_return std::nullopt;
}

QCoro::Task<void> answerModels(std::shared_ptr<LaunchChannel> channel,
                               std::shared_ptr<Vantrel::IntentService> service) {
    try {
        const ModelQuery query(std::move(service));
        const QList<ModelEntity> models = co_await query.suggestedEntities();
        channel->send(encodeReply(models));
    } catch (const Platform::Error &error) {
        channel->send(encodeReply(AskFailure{error.errorDescription()}));
    }
}

QCoro::Task<void> runAsk(std::shared_ptr<LaunchChannel> channel, AskRequest request,
                         AskIntent::Dependencies dependencies) {
    auto intent = std::make_shared<AskIntent>(std::move(dependencies), request.newChat, request.continuous);
    intent->prompt = request.prompt;
    if (request.model)
        intent->model = ModelEntity{*request.model, *request.model};
    auto stop = std::make_shared<std::stop_source>();
    // Hanging up dismisses the run: a reply under way stops as the app's stop button stops it, a
    // retry's wait ends at once, a question gets no answer.
    Platform::Subscription hangUp = channel->closed().subscribe(
        std::weak_ptr<void>(stop), [stop](const std::monostate &) { stop->request_stop(); });
    auto host = std::make_shared<ChannelHost>(channel);
    co_await Platform::Intents::IntentRunner::run(intent, host, stop->get_token());
}

} // namespace

AskChannelServer::AskChannelServer(Platform::Container &container, AskChannelLimits limits)
    : container_(container.weak())
    , log_(*container.resolve(Vantrel::intentsLogKey))
    , clock_(container.resolve(Vantrel::clockKey))
    , requestMs_(limits.requestMs)
    , channels_(OpenAskChannels::make(limits)) {}

void AskChannelServer::follow(const Platform::Publisher<std::shared_ptr<LaunchChannel>> &requests) {
    subscriptions_ += requests.subscribe(
        std::weak_ptr<void>(alive_),
        [this](const std::shared_ptr<LaunchChannel> &channel) { Platform::spawn(serve(channel)); });
}

QCoro::Task<void> AskChannelServer::serve(std::shared_ptr<LaunchChannel> channel) {
    const ChannelCloser closer{channel};
    const Platform::WeakContainer container = container_;
    const Logging::Log log = log_;
    const std::unique_ptr<OpenAskChannels::Place> place = channels_->enter(channel);
    if (!place)
        co_return;
    try {
        const std::optional<QByteArray> message = co_await receiveRequest(channel, clock_, requestMs_);
        // A channel refused while its request came keeps what it had taken: that request is not run.
        if (!message || place->isRefused())
            co_return;
        const LaunchRequest request = decodeRequest(*message);
        place->accept();
        channel->send(encodeReply(AskAccepted{}));
        const auto service = container.resolve(Vantrel::intentServiceKey);
        if (std::holds_alternative<ModelsRequest>(request)) {
            co_await answerModels(channel, service);
        } else {
            AskIntent::Dependencies dependencies{service, container.resolve(Vantrel::trackerKey),
                                                 *container.resolve(Vantrel::intentsLogKey)};
            co_await runAsk(channel, std::get<AskRequest>(request), std::move(dependencies));
        }
    } catch (const AskProtocolError &error) {
        refuse(channel, error);
    } catch (const Platform::LaunchMessageError &error) {
        refuse(channel, error);
    } catch (const std::exception &error) {
        // A fault of ours: the start still hears that its ask ended, and the channel still closes.
        log.error(QStringLiteral("An ask over the launch socket failed."), error);
        channel->send(
            encodeReply(AskFailure{QStringLiteral("The running Vantrel could not complete the ask.")}));
    }
}

} // namespace VantrelApp
