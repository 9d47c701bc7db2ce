// Cost of decoding a whole conversation body (the tree of every message) with the shared decoder:
// JSON parsing plus our path-recording, key-converting decode, at 100, 1,000 and 5,000 nodes.
#include "API/ConversationBodies.h"
#include "BenchMain.h"
#include "Platform/Json/JsonCoding.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <benchmark/benchmark.h>

namespace {

// A conversation shaped like real ones: alternating user and assistant turns of a few hundred
// characters, every fourth assistant turn regenerated (a second branch), assistant metadata with
// model, finish details and now and then citations.
QByteArray conversationBody(int nodes) {
    const QString paragraph = QStringLiteral(
        "Lighthouses guide ships along dangerous coasts; the tallest stands over a hundred metres high, "
        "and its light can be seen from more than thirty kilometres away on a clear night. ");
    // The tree first (ids, parents, children), then one JSON object per node.
    QStringList ids{QStringLiteral("root")};
    QList<int> parents{-1};
    QList<QJsonArray> children(nodes);
    int parent = 0;
    for (int i = 1; i < nodes; ++i) {
        ids.append(QStringLiteral("node-%1-7f3c9a2e-4b1d").arg(i));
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
            {"id", QStringLiteral("msg-%1").arg(i)},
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
    const QJsonObject body{
        {"title", "Lighthouses"},        {"current_node", ids[parent]}, {"create_time", 1682586902.125},
        {"update_time", 1682590000.5},   {"mapping", mapping},          {"moderation_results", QJsonArray()},
        {"plugin_ids", QJsonValue::Null}};
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

void decodeConversation(benchmark::State &state) {
    const QByteArray body = conversationBody(int(state.range(0)));
    for (auto _ : state) {
        auto conversation = API::apiDecoder.decode<API::ConversationResponse>(body);
        benchmark::DoNotOptimize(conversation);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(state.iterations() * body.size());
    state.counters["body_bytes"] = double(body.size());
}
BENCHMARK(decodeConversation)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

// The share of the above that is parsing the text, before any value is read from it.
void parseOnly(benchmark::State &state) {
    const QByteArray body = conversationBody(int(state.range(0)));
    for (auto _ : state) {
        API::JsonDocument::read(body, [](const API::JsonDecoder &root) { benchmark::DoNotOptimize(&root); });
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(state.iterations() * body.size());
}
BENCHMARK(parseOnly)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace

VANTREL_BENCH_GROUP(conversation_decode)(int argc, char **argv) {
    return Bench::runBenchmarks(argc, argv);
}
