#pragma once
// Saving the found list as a topic of the catalogue, under a name the user types.
class QWidget;

namespace zelmar {

class Topic;

// Asks for a name (again after a refusal, with the name typed) until the
// catalogue takes the topic or the user cancels: 1 when saved, 2 when cancelled.
int SaveFoundAsTopic(QWidget* parent, Topic& found);

}  // namespace zelmar
