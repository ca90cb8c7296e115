// The autocomplete window: its layout and the click handlers of its five buttons.
#pragma once

#include <string>

namespace vorbix {

void loop();

// The item function of the model buttons: a button labelled with the identifier.
void modelbutton(int position, const std::string &model);

void startaskmodel(const std::string &model);
void startclearoutput();
void startstoploop();

}  // namespace vorbix
