#pragma once
// The results the program's dialogs end with, as their callers test them.
enum TModalResult { mrOk = 1, mrCancel = 2, mrAbort = 3 };
