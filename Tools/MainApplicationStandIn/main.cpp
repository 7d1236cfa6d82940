// The main application's stand-in: registers with the panel's named host and answers every remote
// call from a simulated timeline until SIGINT or SIGTERM.
#include "MainApplicationStandIn/MainLoopStop.hpp"
#include "MainApplicationStandIn/StandInApplication.hpp"

#include "Platform/Dispatch/BackgroundWork.hpp"
#include "Platform/Dispatch/RunLoop.hpp"
#include "Platform/Dispatch/ThreadStart.hpp"
#include "Platform/Foundation/Error.hpp"
#include "Platform/Foundation/HeapPolicy.hpp"

#include <pthread.h>
#include <signal.h>

#include <iostream>

using namespace MainApplicationStandIn;

int main(int argc, char** argv)
{
    platform::keepFreedHeapForReuse();
    // Block the stop signals before any thread exists, so that every thread inherits the mask and
    // only the waiter below takes them; stopping then happens on the main thread, between tasks.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    StandInOptions options;
    try {
        options = StandInOptions::parse(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const platform::Error& error) {
        std::cerr << "MainApplicationStandIn: " << error.localizedDescription() << "\n\n" << StandInOptions::usage();
        return 2;
    }
    if (options.help) {
        std::cout << StandInOptions::usage();
        return 0;
    }

    // Without it the stand-in could not be stopped: it ends here instead, the line logged saying why.
    if (!platform::startDetachedThread("the stop signals", [stopSignals] {
            int signal = 0;
            sigwait(&stopSignals, &signal);
            stopMainRunLoop();
        }))
        return 1;

    std::shared_ptr<StandInApplication> application;
    try {
        application = StandInApplication::make(options);
    } catch (const platform::Error& error) {
        std::cerr << "MainApplicationStandIn: " << error.localizedDescription() << "\n";
        return 1;
    }
    application->start();
    platform::RunLoop::main().run();
    application.reset(); // stops it
    // The link's calls may still be running on its threads: the static objects they use (the model's
    // tables, the logs) are destroyed only once they are done.
    platform::finishBackgroundWork(0);
    return 0;
}
