#pragma once
// The boxes of the propellant providers, which other tabs call: modal, without a parent,
// with the critical icon and the program's window icon, without a title.
#include <QString>

#include "core/data_file.h" // damagedFileRefusal, the one text of a damaged data file
#include "core/message_texts.h" // cannotOpenFileMessage
#include "core/view_message.h"

// The providers show nothing themselves: they hand this box to their caller, whose view
// shows it.
ViewMessage providerViewMessage(const QString& text, const QString& informativeText = {});
