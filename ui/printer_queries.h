// What the dialog shows for the printer identification's outcomes: the message of each refusal
// of the rules, and of each link failure of the exchanges.
#pragma once

#include "printer/model_rules.h"
#include "ui/messages.h"

MsgId RefusalMessage(Refusal refusal);
