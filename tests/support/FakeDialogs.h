// SPDX-License-Identifier: MIT
#pragma once

#include "ui/Dialogs.h"
#include "ui/Utf8.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <string>

// Answers file dialogs from a queue (a cancel when it runs dry; an empty list
// is a cancel too) and records every call, beep and refusal box. whileOpen,
// when set, runs while a dialog is shown, as events do behind a real one.
class FakeDialogs final : public Dialogs {
public:
    struct Call {
        zembrot::DialogId id;
        QString title;
        QString initialDirectory;
        QString lastFileName;
    };

    QStringList runFileDialog(QWidget*, const zembrot::FileDialogSetup& dialog,
                              const QString& initialDirectory,
                              const QString& lastFileName) override {
        calls.append({dialog.id, Utf8ToQString(dialog.title), initialDirectory, lastFileName});
        if (whileOpen)
            whileOpen(dialog);
        if (answers.empty())
            return {};
        QStringList answer = std::move(answers.front());
        answers.pop_front();
        return answer;
    }
    void beep() override { ++beeps; }
    void showError(QWidget*, const QString& message) override { errors.append(message); }
    SaveChangesAnswer askToSaveChanges(QWidget*) override {
        ++saveQuestions;
        return saveAnswer;
    }
    std::optional<FolderToAdd> askFolderToAdd(QWidget*, const FolderToAdd& start) override {
        folderStarts.append(start);
        if (folderAnswers.empty())
            return std::nullopt;
        FolderToAdd answer = std::move(folderAnswers.front());
        folderAnswers.pop_front();
        return answer;
    }
    void showWarning(QWidget*, const QString& title, const QString& message) override {
        warnings.append(title + QStringLiteral(": ") + message);
    }

    RunningBatchAnswer askAboutRunningBatch(QWidget*, RunningBatchQuestion question) override {
        batchQuestions.append(question);
        return batchAnswer;
    }

    std::deque<QStringList> answers;
    std::function<void(const zembrot::FileDialogSetup&)> whileOpen;
    QList<Call> calls;
    int beeps = 0;
    QStringList errors;
    int saveQuestions = 0;
    SaveChangesAnswer saveAnswer = SaveChangesAnswer::Cancel;
    QList<RunningBatchQuestion> batchQuestions;
    RunningBatchAnswer batchAnswer = RunningBatchAnswer::Cancel;
    // Add Folder's dialog: the answers, a cancel when none is left, and what
    // each call started from.
    std::deque<FolderToAdd> folderAnswers;
    QList<FolderToAdd> folderStarts;
    QStringList warnings; // "title: message"
};
