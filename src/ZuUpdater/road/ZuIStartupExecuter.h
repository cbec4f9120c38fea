#pragma once

namespace zudeployer {
class ZuIStartup;
}

// Runs the start-up commands of the local configuration at most once: at the first ExecuteOnce,
// at the latest when it goes. The start-up mode is borrowed and must outlive it.
class ZuIStartupExecuter
{
public:
    explicit ZuIStartupExecuter(const zudeployer::ZuIStartup *startup);
    ~ZuIStartupExecuter();
    ZuIStartupExecuter(const ZuIStartupExecuter &) = delete;
    ZuIStartupExecuter &operator=(const ZuIStartupExecuter &) = delete;

    void ExecuteOnce();

private:
    const zudeployer::ZuIStartup *m_startup;
    bool m_executed = false;
};
