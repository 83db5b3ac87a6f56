/*
 * Builds the providers' critical box without a title and with the window icon, and returns it in a
 * ViewMessage instead of showing it.
 */
#include "propellant/provider_messages.h"

#include "core/message_box.h"

ViewMessage providerViewMessage(const QString& text, const QString& informativeText)
{
    MessageRequest request;
    request.icon = Msg::Critical;
    request.title.clear();
    request.text = text;
    request.informativeText = informativeText;
    request.windowIcon = true;
    return ViewMessage{request, true};
}
