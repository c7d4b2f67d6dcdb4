#pragma once

class QObject;

namespace vantor::ui {

/// Finishes the rows that the views of `model` are still making in the background.
///
/// A list view makes the rows of its cache buffer between frames. When its model resets, or removes
/// a row, while such a row is still being made, the view goes on waiting for that row by its old
/// position; at its next reset or once it is empty it asks for it, warns ("DelegateModel::cancel:
/// index out range") and leaves it behind. A model calls this just before a reset or a removal.
/// Does nothing for a model that neither QML made nor a QML-made object owns.
void finish_pending_rows(const QObject& model);

}  // namespace vantor::ui
