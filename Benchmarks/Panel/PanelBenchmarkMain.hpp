#pragma once

#include "PanelHarness/ConnectedPanel.hpp"
#include "Platform/Foundation/HeapPolicy.hpp"
#include "QRVKUtils/Logging/Log.hpp"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

// The main function of a panel benchmark program: the panel's program's heap policy, offscreen, quiet logs, the process prepared for a
// panel under `identifier` in a scratch folder removed at the end.
inline int runPanelBenchmarks(int argc, char** argv, const std::string& identifier)
{
    platform::keepFreedHeapForReuse();
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QRVKUtils::Log::setBuildConfig(QRVKUtils::BuildConfig::release);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    std::string pattern = (std::filesystem::temp_directory_path() / "muv-panel-bench-XXXXXX").string();
    const std::filesystem::path folder = mkdtemp(pattern.data());
    PanelHarness::prepareProcess(folder, identifier);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return 0;
}
