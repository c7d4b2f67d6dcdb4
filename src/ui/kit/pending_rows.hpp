#pragma once

class QObject;

namespace vantor::ui {

/// Finishes the rows that the views of `model` are still making in the background.
///
/// A list view makes the rows of its cache buffer between frames. When its model resets, or loses
/// its last row, while such a row is still being made, the view asks for it by its old position,
/// warns ("DelegateModel::cancel: index out range") and leaves it behind. A model calls this just
/// before such a change. Does nothing for a model that neither QML made nor a QML-made object
/// owns.
void finish_pending_rows(const QObject& model);

}  // namespace vantor::ui
