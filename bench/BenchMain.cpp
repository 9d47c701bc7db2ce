#include "BenchMain.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <regex.h>
#include <sstream>
#include <string>
#include <vector>

namespace Bench {

namespace {

// Google Benchmark keeps no groups, so each group marks its place in the registration order with a
// benchmark of this name that is never run: the benchmarks registered before a marker and after the
// one before it are the marker's group.
constexpr const char *markerPrefix = "vantrel-bench-group:";
constexpr const char *groupOption = "--group";

std::map<std::string, GroupRegistrar::Main> &groups() {
    static std::map<std::string, GroupRegistrar::Main> registered;
    return registered;
}

std::string &runningGroup() {
    static std::string name;
    return name;
}

void marker(benchmark::State &) {}

// Every registered benchmark in the order of registration, as --benchmark_list_tests names them (one
// name per argument of a family); read before the command line is, which then sets the flags anew.
std::vector<std::string> registeredNames(char *program) {
    char listOn[] = "--benchmark_list_tests=true";
    char listOff[] = "--benchmark_list_tests=false";
    char *listArgs[] = {program, listOn, nullptr};
    int count = 2;
    benchmark::Initialize(&count, listArgs);
    std::ostringstream out;
    std::ostringstream errors;
    benchmark::ConsoleReporter reporter;
    reporter.SetOutputStream(&out);
    reporter.SetErrorStream(&errors);
    benchmark::RunSpecifiedBenchmarks(&reporter, ".");
    char *resetArgs[] = {program, listOff, nullptr};
    count = 2;
    benchmark::Initialize(&count, resetArgs);
    std::vector<std::string> names;
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);)
        names.push_back(line);
    return names;
}

// The running group's benchmarks: those before each of its markers back to the marker before, and
// those registered after every marker, which only the running group's main can have registered.
std::vector<std::string> groupNames(const std::vector<std::string> &all) {
    const std::string ownMarker = markerPrefix + runningGroup();
    std::vector<std::string> own;
    std::vector<std::string> sinceMarker;
    for (const std::string &name : all) {
        if (name.rfind(markerPrefix, 0) != 0) {
            sinceMarker.push_back(name);
            continue;
        }
        if (name == ownMarker)
            own.insert(own.end(), sinceMarker.begin(), sinceMarker.end());
        sinceMarker.clear();
    }
    own.insert(own.end(), sinceMarker.begin(), sinceMarker.end());
    return own;
}

// The names --benchmark_filter selects, as Google Benchmark matches them: an extended regular
// expression found anywhere in the name, "all" or nothing for every name, a leading '-' for the names
// it does not find. The C library's matcher, as std::regex doubles this file's compile time.
std::vector<std::string> filtered(const std::vector<std::string> &names, std::string filter) {
    if (filter.empty() || filter == "all")
        filter = ".";
    const bool negative = filter.front() == '-';
    if (negative)
        filter.erase(0, 1);
    regex_t expression;
    if (regcomp(&expression, filter.c_str(), REG_EXTENDED | REG_NOSUB) != 0) {
        std::fprintf(stderr, "--benchmark_filter is not a regular expression: %s\n", filter.c_str());
        return {};
    }
    std::vector<std::string> selected;
    for (const std::string &name : names) {
        if ((regexec(&expression, name.c_str(), 0, nullptr, 0) == 0) != negative)
            selected.push_back(name);
    }
    regfree(&expression);
    return selected;
}

// A filter that selects exactly these names.
std::string exactFilter(const std::vector<std::string> &names) {
    std::string filter = "^(";
    for (const std::string &name : names) {
        if (&name != &names.front())
            filter += '|';
        for (const char c : name) {
            if (std::strchr(".[]{}()\\*+?^$|", c))
                filter += '\\';
            filter += c;
        }
    }
    return filter + ")$";
}

void listGroups(std::FILE *out) {
    for (const auto &[name, main] : groups())
        std::fprintf(out, "%s\n", name.c_str());
}

// Takes "--group NAME" or "--group=NAME" out of the arguments; empty when absent.
std::string takeGroupOption(int &argc, char **argv) {
    const std::size_t optionLength = std::strlen(groupOption);
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], groupOption, optionLength) != 0)
            continue;
        int taken = 0;
        std::string name;
        if (argv[i][optionLength] == '=') {
            name = argv[i] + optionLength + 1;
            taken = 1;
        } else if (argv[i][optionLength] == '\0' && i + 1 < argc) {
            name = argv[i + 1];
            taken = 2;
        } else {
            continue;
        }
        for (int j = i; j + taken <= argc; ++j)
            argv[j] = argv[j + taken];
        argc -= taken;
        return name;
    }
    return {};
}

// Runs the group named by --group; without it, prints the names of the groups.
int runGroup(int argc, char **argv) {
    const std::string name = takeGroupOption(argc, argv);
    if (name.empty()) {
        listGroups(stdout);
        return 0;
    }
    const auto found = groups().find(name);
    if (found == groups().end()) {
        std::fprintf(stderr, "unknown benchmark group %s; this program has:\n", name.c_str());
        listGroups(stderr);
        return 2;
    }
    runningGroup() = name;
    return found->second(argc, argv);
}

} // namespace

GroupRegistrar::GroupRegistrar(const char *name, Main main) {
    benchmark::RegisterBenchmark((markerPrefix + std::string(name)).c_str(), marker);
    if (!main)
        return;
    if (!groups().emplace(name, main).second) {
        std::fprintf(stderr, "benchmark group %s has two mains\n", name);
        std::abort();
    }
}

int runGroupBenchmarks(int argc, char **argv) {
    const std::vector<std::string> own = groupNames(registeredNames(argv[0]));
    benchmark::Initialize(&argc, argv);
    const std::string filter = benchmark::GetBenchmarkFilter();
    const std::vector<std::string> selected = filtered(own, filter);
    if (selected.empty()) {
        std::fprintf(stderr, "no benchmark of group %s matches the filter \"%s\"\n", runningGroup().c_str(),
                     filter.c_str());
        benchmark::Shutdown();
        return 1;
    }
    benchmark::SetBenchmarkFilter(exactFilter(selected));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace Bench

int main(int argc, char **argv) {
    return Bench::runGroup(argc, argv);
}
