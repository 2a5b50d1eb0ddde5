// Cost of a text lookup. localized() runs for every status text, from any thread; the
// baseline is a plain copy of the English text, the floor of any lookup.
#include "app/core/localization.h"
#include "app/core/settings.h"
#include "app/core/settings_store.h"

#include <QSettings>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace
{

// A fixed pair of Chinese and English texts, so every lookup measures the same work.
const QString chinese = QStringLiteral("USB 按键已就绪");
const QString english = QStringLiteral("USB buttons ready");

// Writes the language choice to settings under the language key; the `localized` benchmarks read
// it from there.
void saveLanguage(const char *code)
{
    tarnel::openSettings()->setValue(QLatin1String(tarnel::languageDefaultsKey), QLatin1String(code));
}

// Only a QString copy, the floor for comparison.
void BM_CopyEnglishBaseline(benchmark::State &state)
{
    for (auto _ : state) {
        QString shown = english;
        benchmark::DoNotOptimize(shown);
    }
}
BENCHMARK(BM_CopyEnglishBaseline);

// The language code is passed in, so no settings are read.
void BM_TableLookupFrench(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(tarnel::localizedText(QStringLiteral("fr"), chinese, english));
}
BENCHMARK(BM_TableLookupFrench);

void BM_LocalizedSavedFrench(benchmark::State &state)
{
    saveLanguage("fr");
    for (auto _ : state)
        benchmark::DoNotOptimize(tarnel::localized(chinese, english));
}
// Runs with one and two threads to show any cost of concurrent calls.
BENCHMARK(BM_LocalizedSavedFrench)->ThreadRange(1, 2);

void BM_LocalizedFollowingSystem(benchmark::State &state)
{
    // "system" makes `localized` follow the system language rather than a saved one.
    saveLanguage("system");
    for (auto _ : state)
        benchmark::DoNotOptimize(tarnel::localized(chinese, english));
}
BENCHMARK(BM_LocalizedFollowingSystem);

} // namespace

int main(int argc, char **argv)
{
    // INI settings for the user scope go to a temporary folder, so the benchmarks never touch real
    // settings; the folder is removed when `main` returns.
    QTemporaryDir settingsFolder;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsFolder.path());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
