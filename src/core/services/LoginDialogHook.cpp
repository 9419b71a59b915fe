#include "services/LoginDialogHook.h"

#include "services/ServicesLog.h"

#include <memory>

namespace tavik {

namespace {

struct LoginDialogHook {
    LoginDialogOpener opener;
    // Each opened dialog gets its own token; closing clears the flag only for
    // the dialog that is current.
    std::shared_ptr<int> showing;
};

LoginDialogHook &hook()
{
    static LoginDialogHook instance;
    return instance;
}

} // namespace

void setLoginDialogOpener(LoginDialogOpener opener)
{
    hook().opener = std::move(opener);
}

bool isLoginDialogShowing()
{
    return hook().showing != nullptr;
}

void showLoginDialog(QObject *context, SessionCallback onSession)
{
    LoginDialogHook &h = hook();
    if (h.showing)
        return;
    if (!h.opener) {
        qCWarning(lcServices) << "login dialog requested, but no login dialog is registered";
        return;
    }
    auto token = std::make_shared<int>(0);
    h.showing = token;
    std::weak_ptr<int> weak = token;
    auto onClosed = [weak] {
        LoginDialogHook &current = hook();
        if (auto live = weak.lock(); live && current.showing == live)
            current.showing.reset();
    };
    try {
        h.opener(context, std::move(onSession), std::move(onClosed));
    } catch (...) {
        // A dialog that never opened must not block the next one.
        if (h.showing == token)
            h.showing.reset();
        throw;
    }
}

} // namespace tavik
