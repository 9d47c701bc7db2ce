#pragma once
// One conversation's MessagesView in an offscreen window over a fake coordinator: the real view
// model, controller, composer host and rows; a manual clock, a fake voice panel, a keyboard the test
// sends, and what the view asked of the app recorded.
#include "Platform/Reactive/EventStream.h"
#include "Platform/Session/ScreenReader.h"
#include "RenderedView.h"
#include "Support/Await.h"
#include "Support/FakeConversationMessages.h"
#include "Support/FakeMessagesConversation.h"
#include "Vantrel/UI/MessageList/ConversationMessages.h"
#include "Vantrel/UI/MessageList/MessageListScroller.h"

namespace MessageListTesting {

using Tarvik::Message;

inline Message message(const QString &id, Message::Role role, const QString &text, bool complete = true,
                       bool canContinue = false, Message::ModelType family = Message::ModelType::qrm4) {
    return Message(id, QStringLiteral("conversation-1"), id, role, Message::Markdown{text}, Tarvik::Instant(),
                   complete, false, false, canContinue, family);
}

// Alternating prompts and Markdown replies of a few paragraphs.
inline QList<Message> conversation(int count) {
    QList<Message> list;
    for (int i = 0; i < count; ++i) {
        if (i % 2 == 0)
            list << message(
                QStringLiteral("m%1").arg(i), Message::Role::user,
                QStringLiteral("How do lighthouses keep their lamps turning, part %1?").arg(i / 2 + 1));
        else
            list << message(QStringLiteral("m%1").arg(i), Message::Role::assistant,
                            QStringLiteral("A lighthouse lamp turns on a **clockwork** drive.\n\n"
                                           "- The weights drop slowly\n- The lens floats on mercury\n\n"
                                           "Keepers wound it every few hours through the night."));
    }
    return list;
}

class FakePanel final : public Vantrel::VoicePanel {
public:
    void finishListening() override {}
};

struct Fixture : RenderedView, TestSupport::FakeConversationMessages {
    std::shared_ptr<TestSupport::FakeMessagesConversation> fake =
        TestSupport::FakeMessagesConversation::make();
    std::shared_ptr<Vantrel::CursorEvents> cursorEvents = std::make_shared<Vantrel::CursorEvents>();
    std::shared_ptr<Platform::Session::FakeScreenReader> screenReader =
        std::make_shared<Platform::Session::FakeScreenReader>();
    Platform::EventStream<Styleguide::KeyboardEvent> keyboard;
    bool banner = false;
    std::unique_ptr<Vantrel::ConversationMessages> messages;

    // Over the fake conversation unless another is given (a real coordinator's).
    explicit Fixture(QSize size = {390, 844}, const QVariantMap &properties = {},
                     std::optional<Vantrel::MessagesConversation> conversation = std::nullopt) {
        Vantrel::ConversationMessages::Dependencies parts = dependencies();
        parts.screenReader = screenReader;
        parts.cursorEvents = cursorEvents;
        parts.bannerVoiceUI = [this] { return banner; };
        parts.makePanel = [](bool, double) { return std::make_unique<FakePanel>(); };
        parts.keyboard = keyboard.publisher();
        messages = std::make_unique<Vantrel::ConversationMessages>(
            std::move(parts), conversation ? std::move(*conversation) : fake->driver());
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Vantrel/MessagesView.qml")));
        QVariantMap initial = properties;
        initial.insert(QStringLiteral("messages"), QVariant::fromValue(messages.get()));
        show(component, size, initial);
        frames();
    }
    ~Fixture() {
        view.reset();
        messages.reset();
    }

    QQuickItem *item(const char *name) const { return view->property(name).value<QQuickItem *>(); }
    QQuickItem *list() const { return item("list"); }
    Vantrel::MessageListScroller *scroller() const {
        return view->property("scroller").value<Vantrel::MessageListScroller *>();
    }
    QQuickItem *field() const {
        return item("composer")
            ->property("composer")
            .value<QQuickItem *>()
            ->property("field")
            .value<QQuickItem *>();
    }
    using RenderedView::show;
    void show(const QList<Message> &list,
              Tarvik::ConversationState state = Tarvik::ConversationState::ready()) {
        fake->state.set(std::move(state));
        fake->messages.set(Tarvik::MessageList(list));
        frames();
    }
    // Opens the full-screen editor from a short conversation's composer holding the text; null when
    // it does not open.
    QObject *openFullScreenEditor(const QString &text) {
        show(conversation(2));
        messages->composer()->setText(text);
        messages->composer()->openFullScreen();
        QObject *editor = view->property("fullScreenEditor").value<QObject *>();
        if (!editor || !QTest::qWaitFor([editor] { return editor->property("opened").toBool(); },
                                        TestSupport::eventWaitMs))
            return nullptr;
        return editor;
    }
    // An item anywhere in the window, popups included, by its name and, when given, its text.
    QQuickItem *find(const QString &name, const QString &text = {}) const {
        return find(window.contentItem(), name, text);
    }
    static QQuickItem *find(QQuickItem *under, const QString &name, const QString &text) {
        for (QQuickItem *child : under->childItems()) {
            if (child->objectName() == name && (text.isEmpty() || child->property("text").toString() == text))
                return child;
            if (QQuickItem *found = find(child, name, text))
                return found;
        }
        return nullptr;
    }
    void click(QQuickItem *item, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseClick(&window, button, {},
                          item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    }
    int rowCount() const { return list()->property("count").toInt(); }
    QQuickItem *row(int index) const {
        QQuickItem *item = nullptr;
        QMetaObject::invokeMethod(list(), "itemAtIndex", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, index));
        return item;
    }
    // The row's top relative to the top of the visible area.
    double rowTop(int index) const {
        QQuickItem *r = row(index);
        return r ? r->y() - list()->property("contentY").toDouble() - list()->property("topMargin").toDouble()
                 : -1e9;
    }
    // The height of the area a scroll to a message centres its row in.
    double centringHeight() const {
        return window.height() - 20 - list()->property("bottomMargin").toDouble();
    }
    // How far the row's centre lies below the centre of that area.
    double offCentre(int index) const {
        return rowTop(index) + row(index)->height() / 2 - centringHeight() / 2;
    }
};

} // namespace MessageListTesting
