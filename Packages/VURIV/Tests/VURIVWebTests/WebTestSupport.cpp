/*
 * Implements the test helpers declared in WebTestSupport.hpp. The modal runner answers each alert
 * by posting a key event to the alert's window before handing it to the base runner, and answers
 * each panel with a preset file. Script evaluation spins the main loop until the engine's callback
 * arrives.
 */
#include "WebTestSupport.hpp"

#include "Platform/AppKit/Alert.hpp"
#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/Event.hpp"
#include "Platform/AppKit/SavePanel.hpp"
#include "Platform/AppKit/Window.hpp"

#include <gtest/gtest.h>

namespace VURIVWebTests {

using namespace platform;

ModalResponse AnsweringRunner::runAlert(Alert& alert)
{
    messages.push_back(alert.messageText());
    auto window = alert.window();
    // The key is posted before the base runner runs the alert, so it is already queued for the
    // alert's window.
    Application::shared()->postEvent(Event::keyEvent(EventType::keyDown, {}, {}, Event::uptime(),
                                         window->windowNumber(), alertKey, alertKey, false, 0),
        false);
    return ModalRunner::runAlert(alert);
}

ModalResponse AnsweringRunner::runPanel(SavePanel& panel)
{
    ++panels;
    if (auto* open = dynamic_cast<OpenPanel*>(&panel))
        panelAllowedMultiple = open->allowsMultipleSelection();
    // With no chosenFile set, each panel is cancelled, but it still counts in panels.
    if (!chosenFile)
        return ModalResponse::cancel;
    panel.setChosenURLs({ *chosenFile });
    return ModalResponse::OK;
}

std::optional<Value> evaluate(WebView& webView, const std::string& script)
{
    std::optional<Value> result;
    bool done = false;
    webView.evaluateJavaScript(script, [&](std::optional<Value> value, std::optional<Error>) {
        result = std::move(value);
        done = true;
    });
    // On timeout this records a test failure but still returns. result is then empty, and any
    // script error is discarded.
    EXPECT_TRUE(test::spinMainLoopUntil([&] { return done; }, test::webPatience));
    return result;
}

std::string evaluateText(WebView& webView, const std::string& script)
{
    auto value = evaluate(webView, script);
    return value && value->stringValue() ? *value->stringValue() : std::string("<none>");
}

} // namespace VURIVWebTests
