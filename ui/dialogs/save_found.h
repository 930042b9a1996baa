#pragma once
// Saving the found list as a topic of the catalogue, under a name the user types.
class QWidget;

namespace zelmar {

class Topic;
class TopicsCatalog;

// Asks for a name (again after a refusal, with the name typed) until catalogue
// takes the topic or the user cancels: 1 when saved, 2 when cancelled. A null
// catalogue refuses every name.
int SaveFoundAsTopic(QWidget* parent, TopicsCatalog* catalogue, Topic& found);

}  // namespace zelmar
