// The e-mail code request with its image captcha rounds, the captcha
// picture's decoding and the captcha dialog's checks.
#include "CaptchaDialogState.h"
#include "CaptchaPrompt.h"
#include "Facades.h"
#include "FakeClock.h"
#include "LoginFormModel.h"

#include <QBuffer>
#include <QImage>
#include <QSignalSpy>
#include <QtTest>
#include <qcoro/qcorotimer.h>

using namespace tavik;
using namespace tavik::test;

namespace {

// The login form's model runs over a scripted transport with a scripted captcha prompt. A refused
// code request leads the model to fetch a captcha and call prompt(), which notes the picture in
// `shown` and hands back the next answer, and the model then repeats the request with it.
// `messages` keeps the texts the viewer would have seen on the way.
struct Form {
    RecordingTransport recorder;
    AuthService auth{recorder.transport()};
    LoginFormModel model{LoginApi(auth)};
    QStringList messages;
    QList<Captcha> shown;
    QStringList answers; // handed out in turn; none when used up

    Form()
    {
        // A change that leaves the text as it was adds nothing, while a text that returns after a
        // different one is noted again.
        QObject::connect(&model, &LoginFormModel::changed, &model, [this] {
            if (model.hasMessage() && (messages.isEmpty() || messages.last() != model.messageText()))
                messages << model.messageText();
        });
    }

    // The returned prompt refers to this Form, which must therefore outlive the sending. With no
    // answers left it returns nullopt, the same result as a viewer who cancels.
    CaptchaPrompt prompt()
    {
        return [this](Captcha captcha) -> QCoro::Task<std::optional<QString>> {
            shown << captcha;
            if (answers.isEmpty())
                co_return std::nullopt;
            co_return answers.takeFirst();
        };
    }

    int sent(const QString &command) const { return recorder.count(command); }
};

// The refusal that sets off the captcha rounds. The detail text carries the code 429101, which the
// refusal of a wrong answer below carries too.
const AppError kCaptchaDemand(QStringLiteral("Rust bridge 请求失败"),
                              QStringLiteral("auth.smscode: code 429101: captcha required"));

// The uuid differs from round to round, so a test can tell which captcha an answer belongs to.
Json captchaReply(const char *uuid)
{
    return Json{{"uuid", uuid}, {"image_base64", "data:image/png;base64,iVBORw0KGgo="}};
}

// Encodes a plain picture in memory. The format is named because a buffer has no file suffix from
// which QImage could infer it.
QByteArray pngBytes(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

class TestVerificationCode : public QObject {
    Q_OBJECT

private slots:
    void aCaptchaDemandIsAnsweredAndTheCodeSent()
    {
        VirtualTime time;
        Form f;
        f.recorder.fail("auth.smscode", kCaptchaDemand);
        f.recorder.reply("auth.captcha", captchaReply("cap-1"));
        f.answers << QStringLiteral(" 19 ");
        QVERIFY(awaitTask(f.model.sendVerificationCode(QStringLiteral(" a@b.cd "), f.prompt(), QStringLiteral("login"))));
        QCOMPARE(f.shown.size(), 1);
        QCOMPARE(f.shown[0].uuid, QStringLiteral("cap-1"));
        const auto &sent = f.recorder.sent();
        QCOMPARE(sent.size(), size_t(3));
        // The captcha is asked for with the same type as the code. Its uuid then goes back beside
        // the answer, which ties the answer to the picture that was shown.
        QCOMPARE(sent[1].payload, QStringLiteral("{\"type\":\"login\"}"));
        QCOMPARE(sent[2].payload,
                 QStringLiteral("{\"type\":\"login\",\"email\":\"a@b.cd\",\"uuid\":\"cap-1\",\"dots\":\"19\"}"));
        QCOMPARE(f.messages, (QStringList{"正在发送验证码...", "请完成图形验证码验证", "验证通过，正在发送短信...",
                                          "验证码发送成功"}));
        // The countdown starts at 60 after a successful sending; the failure tests below expect it
        // to stay at 0.
        QCOMPARE(f.model.countdown(), 60);
        QVERIFY(!f.model.sendingCode());
    }

    void threeWrongAnswersEndTheSending()
    {
        VirtualTime time;
        Form f;
        const AppError wrong(QStringLiteral("图形验证失败，请重新计算"), QStringLiteral("auth.smscode: code 429101"));
        // One demand and three refused answers make four code requests, each but the first
        // preceded by its own captcha.
        for (int i = 0; i < 4; ++i)
            f.recorder.fail("auth.smscode", i == 0 ? kCaptchaDemand : wrong);
        for (const char *uuid : {"c1", "c2", "c3"})
            f.recorder.reply("auth.captcha", captchaReply(uuid));
        // The fourth answer is never asked for. It shows that the model ends the rounds by its own
        // limit and not because the prompt ran out of answers.
        f.answers << "1" << "2" << "3" << "4";
        QVERIFY(!awaitTask(f.model.sendVerificationCode(QStringLiteral("a@b.cd"), f.prompt(), QStringLiteral("Reg"))));
        QCOMPARE(f.shown.size(), 3);
        QCOMPARE(f.sent(QStringLiteral("auth.smscode")), 4);
        QCOMPARE(f.sent(QStringLiteral("auth.captcha")), 3);
        QCOMPARE(f.model.messageText(), QStringLiteral("验证不通过，请重新获取验证码"));
        QCOMPARE(f.model.countdown(), 0);
        QVERIFY(!f.model.sendingCode());
    }

    // An empty list makes the prompt return nullopt. An answer of blanks does reach the model,
    // which treats it as the same cancellation.
    void givingUpOnTheCaptcha_data()
    {
        QTest::addColumn<QStringList>("answers");
        QTest::newRow("cancelled") << QStringList{};
        QTest::newRow("an answer of blanks") << QStringList{"   "};
    }

    void givingUpOnTheCaptcha()
    {
        QFETCH(QStringList, answers);
        Form f;
        f.recorder.fail("auth.smscode", kCaptchaDemand);
        f.recorder.reply("auth.captcha", captchaReply("c1"));
        f.answers = answers;
        QVERIFY(!awaitTask(f.model.sendVerificationCode(QStringLiteral("a@b.cd"), f.prompt(), QStringLiteral("login"))));
        QCOMPARE(f.model.messageText(), QStringLiteral("已取消验证码验证"));
        QCOMPARE(f.model.countdown(), 0);
        QVERIFY(!f.model.sendingCode()); // the button is usable again at once
        // The one request is the refused one, so giving up sends nothing more.
        QCOMPARE(f.sent(QStringLiteral("auth.smscode")), 1);
    }

    void otherFailuresShowNoCaptcha_data()
    {
        QTest::addColumn<bool>("captchaListReply");
        QTest::addColumn<QString>("message");
        QTest::newRow("another refusal") << false << "该邮箱尚未注册";
        QTest::newRow("a malformed captcha reply") << true << "图形验证码接口返回格式非法";
    }

    // One row fails the code request with an ordinary error. The other demands a captcha and then
    // answers with an array where an object is expected, so there is no picture to show. Both must
    // leave the form ready for another try, with no countdown running.
    void otherFailuresShowNoCaptcha()
    {
        QFETCH(bool, captchaListReply);
        QFETCH(QString, message);
        Form f;
        if (captchaListReply) {
            f.recorder.fail("auth.smscode", kCaptchaDemand);
            f.recorder.reply("auth.captcha", Json::array({"uuid", "image"}));
        } else {
            f.recorder.fail("auth.smscode", AppError(QStringLiteral("该邮箱尚未注册")));
        }
        // An answer stands ready, so a captcha shown by mistake would lead to another code request
        // and could not pass for a cancellation.
        f.answers << "19";
        QVERIFY(!awaitTask(f.model.sendVerificationCode(QStringLiteral("a@b.cd"), f.prompt(), QStringLiteral("login"))));
        QVERIFY(f.shown.isEmpty());
        QCOMPARE(f.model.messageText(), message);
        QVERIFY(!f.model.sendingCode());
        QCOMPARE(f.model.countdown(), 0);
    }

    void aClosedDialogShowsNoCaptcha()
    {
        Form f;
        f.recorder.fail("auth.smscode", kCaptchaDemand);
        // The call sends the code request and returns at its first wait. The task is kept so that
        // the form can be disposed of before the refusal is read.
        QCoro::Task<bool> sending =
            f.model.sendVerificationCode(QStringLiteral("a@b.cd"), f.prompt(), QStringLiteral("login"));
        // Comes before the task is awaited, so the demand reaches a form that is already gone, and
        // no captcha is fetched for it.
        f.model.dispose();
        QVERIFY(!awaitTask(std::move(sending)));
        QVERIFY(f.shown.isEmpty());
        QCOMPARE(f.sent(QStringLiteral("auth.captcha")), 0);
    }

    // The dialog goes while its captcha is up (or while the captcha itself is
    // on its way); an answer that still comes is not sent.
    void aDialogThatWentSendsNoAnswer_data()
    {
        QTest::addColumn<bool>("whileShown");
        QTest::newRow("while the captcha is shown") << true;
        QTest::newRow("while the captcha loads") << false;
    }
    void aDialogThatWentSendsNoAnswer()
    {
        QFETCH(bool, whileShown);
        Form f;
        f.recorder.fail("auth.smscode", kCaptchaDemand);
        f.recorder.reply("auth.captcha", captchaReply("c1"));
        bool asked = false;
        // Held in a named variable that outlives the awaited task, because a coroutine lambda
        // reads its captures from the lambda object and not from its own frame.
        CaptchaPrompt late = [&](Captcha) -> QCoro::Task<std::optional<QString>> {
            asked = true;
            if (whileShown)
                f.model.dispose();
            // Gives control back to the event loop, so the answer arrives in a later turn than the
            // disposal.
            co_await QCoro::sleepFor(std::chrono::milliseconds(0));
            co_return QStringLiteral("19");
        };
        if (!whileShown) {
            // The demand has come back and the captcha is asked for next.
            QObject::connect(&f.model, &LoginFormModel::changed, &f.model, [&f] {
                // This text is set before the captcha is shown, so disposing here must keep the
                // prompt from being called at all, and `asked` stays false.
                if (f.model.messageText() == QStringLiteral("请完成图形验证码验证"))
                    f.model.dispose();
            });
        }
        QCoro::Task<bool> sending = f.model.sendVerificationCode(QStringLiteral("a@b.cd"), late, QStringLiteral("login"));
        QVERIFY(!awaitTask(std::move(sending)));
        QCOMPARE(asked, whileShown);
        // Just the first, refused request. An answer sent in spite of the disposal would make it
        // two.
        QCOMPARE(f.sent(QStringLiteral("auth.smscode")), 1);
    }

    // Accepted text is either bare Base64 or a data address, of which the part after the first
    // comma is decoded. Blanks around the text are dropped.
    void captchaPictures_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("decoded");
        QTest::addColumn<QByteArray>("bytes");

        QTest::newRow("bare Base64") << " aGVsbG8= " << true << QByteArray("hello");
        QTest::newRow("data address") << "data:image/png;base64,aGVsbG8=" << true << QByteArray("hello");
        // What follows the first comma is "aGk=,more". The second comma is not a Base64 character,
        // so the whole text is refused and "aGk=" is not decoded by itself.
        QTest::newRow("only after the first comma") << "x,aGk=,more" << false << QByteArray();
        QTest::newRow("not Base64") << "data:image/png;base64,@@@@" << false << QByteArray();
        QTest::newRow("empty") << "  " << false << QByteArray();
        QTest::newRow("nothing after the comma") << "data:image/png;base64," << false << QByteArray();
        // Four more characters are one whole Base64 group, so going past the limit does not by
        // itself upset the grouping.
        QTest::newRow("oversized") << QString(kCaptchaImageTextLimit + 4, QLatin1Char('A')) << false << QByteArray();
    }

    void captchaPictures()
    {
        QFETCH(QString, text);
        QFETCH(bool, decoded);
        QFETCH(QByteArray, bytes);
        const std::optional<QByteArray> result = decodeCaptchaImage(text);
        QCOMPARE(result.has_value(), decoded);
        // The result is read just for rows that expect a picture, after the check above has shown
        // that there is one.
        if (decoded)
            QCOMPARE(*result, bytes);
    }

    void theCaptchaDialogChecksItsAnswer()
    {
        CaptchaDialogState dialog;
        QList<QVariant> results;
        dialog.setCloser([&](const QVariant &result) { results << result; });

        // Bytes that are no picture leave the dialog without an image and do not end it.
        dialog.setImageBytes(QByteArray("not a picture"));
        QVERIFY(!dialog.hasImage());
        dialog.setImageBytes(pngBytes(QSize(120, 40)));
        QVERIFY(dialog.hasImage());
        QCOMPARE(dialog.imageWidth(), 120);
        // A refused picture also clears the one before it, so an old captcha does not stay up
        // beside a new request.
        dialog.setImageBytes(pngBytes(QSize(4000, 10))); // no captcha is that large
        QVERIFY(!dialog.hasImage());

        dialog.answer()->setText(QStringLiteral("  "));
        dialog.confirm();
        QCOMPARE(dialog.errorText(), QStringLiteral("请输入验证码"));
        QVERIFY(results.isEmpty()); // stays open
        // The error is no obstacle to another try. The answer is trimmed before it goes to the
        // closer, so " 27 " arrives as "27".
        dialog.answer()->setText(QStringLiteral(" 27 "));
        dialog.confirm();
        QCOMPARE(results, QList<QVariant>{QStringLiteral("27")});
        dialog.cancel(); // closed already: nothing more
        QCOMPARE(results.size(), 1);

        // A second dialog is needed because the first has already given its one result.
        CaptchaDialogState cancelled;
        cancelled.setCloser([&](const QVariant &result) { results << result; });
        cancelled.cancel();
        QCOMPARE(results.size(), 2);
        // An invalid QVariant stands for cancelling, which lets the caller tell it apart from an
        // answer text.
        QVERIFY(!results.last().isValid());
    }
};

QTEST_GUILESS_MAIN(TestVerificationCode)
#include "tst_verification_code.moc"
