// Cost of decoding conversation bodies with the shared decoder: a whole conversation (the tree of
// every message, as a conversation's page and its cache file hold it) at 100, 1,000 and 5,000
// messages, and a history page (conversations with their trees, as the list asks for them) of 10,
// 100 and 500 conversations of 8 messages each.
//
// Each body has four rows, the second argument naming the body (0 a conversation, 1 a page):
//   decodeBody: what the app pays, the text parsed and every value decoded;
//   parseOnly: the share of that which is parsing the text, before any value is read from it;
//   decodeOnly: the rest, the decode of a text parsed once outside the timing;
//   simdjsonQString: the floor any decoder into Qt values pays: simdjson's own parse, then a walk of
//     every value that converts each string value to a QString and reads each number (keys are
//     compared where they lie, as a hand-written simdjson decoder would, so none is converted).
// decodeBody over simdjsonQString is what the decoder adds to that floor.
#include "API/ConversationBodies.h"
#include "BenchMain.h"
#include "Platform/Json/JsonCoding.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <benchmark/benchmark.h>
#include <simdjson.h>

namespace {

// A conversation shaped like real ones: alternating user and assistant turns of a few hundred
// characters, every fourth assistant turn regenerated (a second branch), assistant metadata with
// model, finish details and now and then citations. Its tree, and the id of its last node. Node and
// message ids start with prefix: every conversation of a page has ids of its own, as real ones do.
std::pair<QJsonObject, QString> conversationMapping(int nodes, const QString &prefix = {}) {
    const QString paragraph = QStringLiteral(
        "Lighthouses guide ships along dangerous coasts; the tallest stands over a hundred metres high, "
        "and its light can be seen from more than thirty kilometres away on a clear night. ");
    // The tree first (ids, parents, children), then one JSON object per node.
    QStringList ids{prefix + QStringLiteral("root")};
    QList<int> parents{-1};
    QList<QJsonArray> children(nodes);
    int parent = 0;
    for (int i = 1; i < nodes; ++i) {
        ids.append(QStringLiteral("%1node-%2-7f3c9a2e-4b1d").arg(prefix).arg(i));
        parents.append(parent);
        children[parent].append(ids.last());
        // Every fourth assistant turn is a regenerated sibling: the chain goes on from the previous node.
        const bool assistant = i % 2 == 0;
        if (!(assistant && i % 8 == 0))
            parent = i;
    }
    QJsonObject mapping;
    for (int i = 0; i < nodes; ++i) {
        QJsonObject node{{"id", ids[i]}, {"children", children[i]}};
        if (i == 0) {
            mapping.insert(ids[i], node);
            continue;
        }
        const bool assistant = i % 2 == 0;
        QJsonObject message{
            {"id", QStringLiteral("%1msg-%2").arg(prefix).arg(i)},
            {"author", QJsonObject{{"role", assistant ? "assistant" : "user"}}},
            {"content", QJsonObject{{"content_type", "text"},
                                    {"parts", QJsonArray{paragraph.repeated(assistant ? 3 : 1)}}}},
            {"create_time", 1682586902.125 + i},
            {"end_turn", assistant},
            {"weight", 1.0},
            {"recipient", "all"},
        };
        if (assistant) {
            QJsonObject metadata{{"model_slug", "qrm-3.5"},
                                 {"finish_details", QJsonObject{{"type", "stop"}, {"stop", "<|im_end|>"}}},
                                 {"timestamp_", "absolute"}};
            if (i % 10 == 0)
                metadata.insert("citations", QJsonArray{QJsonObject{
                                                 {"start_ix", 10},
                                                 {"end_ix", 42},
                                                 {"metadata", QJsonObject{{"title", "Lighthouses"},
                                                                          {"url", "https://example.com/l"},
                                                                          {"text", paragraph}}}}});
            message.insert("metadata", metadata);
        }
        node.insert("parent", ids[parents[i]]);
        node.insert("message", message);
        mapping.insert(ids[i], node);
    }
    return {mapping, ids[parent]};
}

QByteArray conversationBody(int nodes) {
    const auto [mapping, current] = conversationMapping(nodes);
    const QJsonObject body{
        {"title", "Lighthouses"},        {"current_node", current}, {"create_time", 1682586902.125},
        {"update_time", 1682590000.5},   {"mapping", mapping},      {"moderation_results", QJsonArray()},
        {"plugin_ids", QJsonValue::Null}};
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

// A page of the history list: conversations with their trees, their times as date strings.
QByteArray pageBody(int conversations) {
    QJsonArray items;
    for (int i = 0; i < conversations; ++i) {
        const auto [mapping, current] = conversationMapping(8, QStringLiteral("c%1-").arg(i));
        items.append(QJsonObject{{"id", QStringLiteral("conv-%1-5e2a9c1f-77d0").arg(i)},
                                 {"title", QStringLiteral("Lighthouses of the north coast, part %1").arg(i)},
                                 {"current_node", current},
                                 {"create_time", "2023-04-27T09:15:02.125000+00:00"},
                                 {"update_time", "2023-04-27T10:06:40.500000+00:00"},
                                 {"mapping", mapping},
                                 {"moderation_results", QJsonArray()},
                                 {"plugin_ids", QJsonValue::Null}});
    }
    return QJsonDocument(QJsonObject{{"items", items}, {"total", 2 * conversations}})
        .toJson(QJsonDocument::Compact);
}

enum Body { conversation = 0, page = 1 };

QByteArray body(const benchmark::State &state) {
    return state.range(1) == page ? pageBody(int(state.range(0))) : conversationBody(int(state.range(0)));
}

void count(benchmark::State &state, const QByteArray &body) {
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(state.iterations() * body.size());
    state.counters["body_bytes"] = double(body.size());
}

template <typename T>
void decodeRoot(const API::JsonDecoder &root) {
    auto value = API::JsonCodec<T>::decode(root);
    benchmark::DoNotOptimize(value);
}

void decodeBody(benchmark::State &state) {
    const QByteArray text = body(state);
    for (auto _ : state) {
        if (state.range(1) == page) {
            auto value = API::apiDecoder.decode<API::ConversationListResponse>(text);
            benchmark::DoNotOptimize(value);
        } else {
            auto value = API::apiDecoder.decode<API::ConversationResponse>(text);
            benchmark::DoNotOptimize(value);
        }
    }
    count(state, text);
}

void parseOnly(benchmark::State &state) {
    const QByteArray text = body(state);
    for (auto _ : state)
        API::JsonDocument::read(text, [](const API::JsonDecoder &root) { benchmark::DoNotOptimize(&root); });
    count(state, text);
}

void decodeOnly(benchmark::State &state) {
    const QByteArray text = body(state);
    // The parsed document lives while the reader runs: every iteration decodes it again.
    API::JsonDocument::read(text, [&state](const API::JsonDecoder &root) {
        for (auto _ : state) {
            if (state.range(1) == page)
                decodeRoot<API::ConversationListResponse>(root);
            else
                decodeRoot<API::ConversationResponse>(root);
        }
    });
    count(state, text);
}

void convertStrings(simdjson::dom::element value) {
    switch (value.type()) {
    case simdjson::dom::element_type::STRING: {
        const std::string_view utf8 = value.get_string().value_unsafe();
        QString text = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
        benchmark::DoNotOptimize(text);
        break;
    }
    case simdjson::dom::element_type::ARRAY: {
        const simdjson::dom::array array = value.get_array().value_unsafe();
        for (const simdjson::dom::element item : array)
            convertStrings(item);
        break;
    }
    case simdjson::dom::element_type::OBJECT: {
        const simdjson::dom::object object = value.get_object().value_unsafe();
        for (const simdjson::dom::key_value_pair member : object) {
            benchmark::DoNotOptimize(member.key.data());
            convertStrings(member.value);
        }
        break;
    }
    case simdjson::dom::element_type::INT64:
    case simdjson::dom::element_type::UINT64:
    case simdjson::dom::element_type::DOUBLE:
        benchmark::DoNotOptimize(value.get_double().value_unsafe());
        break;
    default:
        break;
    }
}

void simdjsonQString(benchmark::State &state) {
    const QByteArray text = body(state);
    const simdjson::padded_string padded(text.constData(), std::size_t(text.size()));
    simdjson::dom::parser parser;
    for (auto _ : state) {
        simdjson::dom::element root;
        if (parser.parse(padded).get(root) != simdjson::SUCCESS) {
            state.SkipWithError("simdjson refused the body");
            return;
        }
        convertStrings(root);
    }
    count(state, text);
}

// Conversations of 100, 1,000 and 5,000 messages, pages of 10, 100 and 500 conversations.
void bodies(benchmark::internal::Benchmark *bench) {
    bench->ArgNames({"n", "page"});
    for (const int messages : {100, 1000, 5000})
        bench->Args({messages, conversation});
    for (const int conversations : {10, 100, 500})
        bench->Args({conversations, page});
    bench->Unit(benchmark::kMillisecond);
}

BENCHMARK(decodeBody)->Apply(bodies);
BENCHMARK(parseOnly)->Apply(bodies);
BENCHMARK(decodeOnly)->Apply(bodies);
BENCHMARK(simdjsonQString)->Apply(bodies);

} // namespace

VANTREL_BENCH_GROUP(conversation_decode)(int argc, char **argv) {
    return Bench::runBenchmarks(argc, argv);
}
