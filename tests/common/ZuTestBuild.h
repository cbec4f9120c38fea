#pragma once

// For a test source built twice, against a library and against its updater twin (which passes
// ZU_UPDATER_BUILD on to what links it): which build this program was made against, and the
// outcome of a row for this build.
namespace zutest {

#if defined(ZU_UPDATER_BUILD)
constexpr bool UpdaterBuild = true;
#else
constexpr bool UpdaterBuild = false;
#endif

// The main build's value or the updater build's, whichever this program was built against.
template <typename T>
T ThisBuild(const T &main, const T &updater)
{
    return UpdaterBuild ? updater : main;
}

} // namespace zutest
