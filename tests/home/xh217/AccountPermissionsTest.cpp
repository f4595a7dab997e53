// The permissions of users on one account, without a screen: the rights
// texts, the rules between the boxes, and saving by adding, changing,
// deleting and recalling rights records and by re-assigning the owner.
#include "PermissionsData.h"

#include "home/xh217/AccountPermissions.h"
#include "runtime/access/RecordLocks.h"
#include "support/ChildProcess.h"
#include "tablestore/Table.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace cofferly::testing {
namespace {

using home::AccountPermissions;
using home::PermissionBoxes;
using home::rightsText;
namespace style = platform::style;

// A row as the list shows it: the name padded to the 25 characters of
// `wsecfile.username`, a space, the rights.
std::string row(const std::string& name, const std::string& rights) {
    // "Bob" gets 22 spaces of padding and one more, so the rights start after 26 characters
    // whatever the name. The name must not be longer than 25: the subtraction is unsigned and
    // would wrap to a huge count.
    return name + std::string(25 - name.size(), ' ') + " " + rights;
}

// Shown by save() when the object was made without the right to write.
const char* const kSaveDenied = "You do not have permissions to make changes to this record";
// Shown by save(), not when the box is unticked, if the supervisor tries to take ownership away
// without naming a new owner.
const char* const kOwnerDenied = "Owner change (un-check) has been denied\n\n"
                                 "To remove ownership, re-assign the Account to another User.\n"
                                 "That action will also remove ownership rights from this User\n\n"
                                 "Why do it that way?\n"
                                 "If Owner rights were taken off the current owner, then the\n"
                                 "account would be left without an Owner";

struct TextCase {
    // In the order of the parameters of rightsText(): o is override and t is transfers. The helper
    // right() used further down takes transfers before override, so the two lists of flags must
    // not be copied into each other.
    bool record, owner, r, w, o, t;
    const char* text;
};

TEST(RightsText, LettersOwnerAndFullOrNoPermissions) {
    // Without a record the text is full permissions, and OWN is in capitals; with a record the
    // letters follow the flags and own is in small ones. The leading dash comes with the r, so
    // transfers alone give "t-", and with the owner in front "-ownt-".
    const TextCase cases[] = {
        {false, false, false, false, false, false, "** Full Permissions"},
        {false, true, false, false, false, false, "-OWN-Full Permissions"},
        {true, false, true, false, false, false, "-r-"},
        {true, false, true, true, false, false, "-r-w-"},
        {true, false, true, true, false, true, "-r-w-t-"},
        {true, false, true, true, true, true, "-r-w-o-t-"},
        {true, false, false, false, false, true, "t-"},
        {true, false, true, false, false, true, "-r-t-"},
        {true, true, true, false, false, false, "-own-r-"},
        {true, true, false, false, false, true, "-ownt-"},
        {true, false, false, false, false, false, "No Permissions"},
        {true, true, true, true, false, true, "-own-r-w-t-"},
        {true, true, false, false, false, false, "-own-No Permissions"},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(rightsText(c.record, c.owner, c.r, c.w, c.o, c.t), c.text) << c.text;
}

class Permissions : public ::testing::Test {
protected:
    // PermissionsData is built on the session, so `t` must stay declared before `d`. `p` comes
    // last and is destroyed first, while the session it uses still exists.
    Permissions() : d(t) {}
    // A further call replaces the object, as opening the screen again would: unsaved boxes are
    // dropped and the list is read anew. A reference from an earlier call is dead after that.
    AccountPermissions& open(bool canWrite = true) {
        p = std::make_unique<AccountPermissions>(t.session, canWrite);
        p->fill();
        return *p;
    }
    // Row numbers count from 1. The assertion sits in a helper, so a failure leaves the helper and
    // marks the test as failed, but the test's next lines still run.
    void choose(const std::string& name) { ASSERT_TRUE(p->choose(d.rowNumber(*p, name))); }

    TestSession t;
    PermissionsData d;
    std::unique_ptr<AccountPermissions> p;
};

TEST_F(Permissions, ListsEveryUserInNameOrderWithTheOwner) {
    // The flags are read, write, transfers and override, so Carol may read and use transfers,
    // which the list shows as "-r-t-".
    d.data.right(kAccount, kCarol, true, false, true, false);
    AccountPermissions& perms = open();
    ASSERT_EQ(perms.rows().size(), 4u);
    EXPECT_EQ(perms.rows()[0].text, row("Admin", "** Full Permissions"));
    EXPECT_EQ(perms.rows()[1].text, row("Alice", "** Full Permissions"));
    EXPECT_EQ(perms.rows()[2].text, row("Bob", "-OWN-Full Permissions"));
    EXPECT_EQ(perms.rows()[3].text, row("Carol", "-r-t-"));
    // A row carries the record number of its live rights record, and 0 when the user has none;
    // saving depends on this to tell a change from an addition.
    EXPECT_EQ(perms.rows()[3].recno, d.liveRecno(kCarol));
    EXPECT_EQ(perms.rows()[1].recno, 0u);
    EXPECT_EQ(perms.accountName(), "Household Bills");
    EXPECT_EQ(perms.ownerText(), "Bob");
    EXPECT_FALSE(perms.editing());
}

TEST_F(Permissions, OwnerNotices) {
    // replace() writes to the current record, so the table is put on the account first. The second
    // replace relies on open() having left it there.
    d.banks().go(d.bankRecno);
    d.banks().replace("usercd", tablestore::FieldValue(Decimal::fromInt(0)));
    EXPECT_EQ(open().ownerText(), "Owner has not been assigned");
    // No user has the code 99, so the owner lookup fails; 0 in the step before means that no owner
    // was ever set. The two cases have different texts.
    d.banks().replace("usercd", tablestore::FieldValue(Decimal::fromInt(99)));
    EXPECT_EQ(open().ownerText(), "ERROR:- Not found in WSECFILE");
}

TEST_F(Permissions, ChoosingNoRowOrThePlaceholderGivesAHint) {
    AccountPermissions& perms = open();
    // The box is raised inside choose(), so it has to be scripted before the call. Row 0 is no
    // selection, and 5 is one past the four users.
    t.dialogs.expect("Select a User", style::kExclamation, "Hint");
    EXPECT_FALSE(perms.choose(0));
    t.dialogs.expect("Select a User", style::kExclamation, "Hint");
    EXPECT_FALSE(perms.choose(5));
    EXPECT_FALSE(perms.editing());
}

TEST(PermissionsWithoutUsers, OneRowSaysAllUsersHaveFullPermissions) {
    // Builds its own session and data because the fixture's data comes with users, and this case
    // needs a database without them.
    TestSession t;
    PermissionsData d(t, false);
    AccountPermissions p(t.session, true);
    p.fill();
    ASSERT_EQ(p.rows().size(), 1u);
    EXPECT_EQ(p.rows()[0].text, "All users have full permissions");
    // The single row belongs to no user; it carries the session's initno as its code, and choosing
    // it is refused with a hint of its own.
    EXPECT_EQ(p.rows()[0].usercd, t.session.vars.number("initno"));
    t.dialogs.expect("Add a user to the list", style::kExclamation, "Hint");
    EXPECT_FALSE(p.choose(1));
}

TEST_F(Permissions, ChoosingSetsTheBoxesFromTheRecordOrAllForNoRecord) {
    d.data.right(kAccount, kCarol, true, true, true, false); // read, write, transfers
    open();
    choose("Alice");
    EXPECT_TRUE(p->editing());
    EXPECT_EQ(p->chosenName(), "Alice");
    EXPECT_EQ(p->oRecno(), 0u);
    // The boxes are in the order read, write, override, transfers, owner. Alice has no record and
    // so starts with the first four ticked.
    EXPECT_EQ(p->boxes(), (PermissionBoxes{true, true, true, true, false}));
    choose("Carol");
    EXPECT_EQ(p->oRecno(), d.liveRecno(kCarol));
    // Carol's record has read, write and transfers, so the third box, override, is the one left
    // empty.
    EXPECT_EQ(p->boxes(), (PermissionBoxes{true, true, false, true, false}));
    choose("Bob");
    EXPECT_TRUE(p->boxes().owner);
}

// The rules between the boxes: from a start, one change, the boxes after it
// and the box shown (empty: none).
struct RuleCase {
    // Goes into the scoped trace, so a failure names the rule and not just the loop.
    const char* name;
    PermissionBoxes start;
    char box; // r w o t n (owner)
    bool tick;
    // The same as `start` where the change is refused; a refusal must not leave some of the boxes
    // changed.
    PermissionBoxes after;
    const char* message;
};

TEST_F(Permissions, RulesBetweenTheBoxes) {
    const PermissionBoxes all{true, true, true, true, false};
    const PermissionBoxes owner{true, true, true, true, true};
    const RuleCase cases[] = {
        {"read off for the owner", owner, 'r', false, owner,
         "Cannot remove READ permission\n\nThe OWNER must be granted READ permission"},
        {"read off while write", all, 'r', false, all,
         "Cannot remove READ permission\n\nYou must allow READ when WRITE is checked"},
        {"read off takes write and override",
         {true, false, false, true, false},
         'r',
         false,
         {false, false, false, true, false},
         ""},
        {"write off for the owner", owner, 'w', false, owner,
         "Cannot remove WRITE permission\n\nThe OWNER must be granted WRITE permission"},
        {"write off takes override", all, 'w', false, {true, false, false, true, false}, ""},
        {"write on brings read and transfers",
         {false, false, false, false, false},
         'w',
         true,
         {true, true, false, true, false},
         ""},
        {"override needs write",
         {true, false, false, true, false},
         'o',
         true,
         {true, false, false, true, false},
         "WRITE permissions must be allowed before you can apply Override"},
        {"override off", all, 'o', false, {true, true, false, true, false}, ""},
        {"transfers stay with write", all, 't', false, all,
         "Transfers cannot be denied when user has WRITE permission"},
        {"transfers off without write",
         {true, false, false, true, false},
         't',
         false,
         {true, false, false, false, false},
         ""},
        {"owner on ticks all", {false, false, false, false, false}, 'n', true, owner, ""},
        {"owner off changes nothing else", owner, 'n', false, all, ""},
    };
    // A record without any right. The loop never saves, so choosing Alice again reads this record
    // and clears whatever the case before left in the boxes.
    d.data.right(kAccount, kAlice, false, false, false, false);
    open();
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.name);
        choose("Alice");
        // Bring the boxes to the start by allowed steps.
        p->changeOwner(c.start.owner);
        // Ticking the owner has already ticked the other boxes, so an owner start needs no further
        // steps.
        if (!c.start.owner) {
            // Write must come before override, which is refused without it. Write also brings read
            // and transfers, so after these two calls the four boxes are ticked.
            p->changeWrite(true);
            p->changeOverride(true);
            // The boxes are taken away in a fixed order: override, write, transfers, read. Read
            // and transfers are refused while write is ticked, so another order would raise boxes
            // nobody scripted. For a start with nothing ticked the steps go r-w-t, r-t, r and then
            // none.
            if (!c.start.override)
                p->changeOverride(false);
            if (!c.start.write)
                p->changeWrite(false);
            if (!c.start.transfers)
                p->changeTransfers(false);
            if (!c.start.read)
                p->changeRead(false);
        }
        // Checks the preparation itself, so that a failing step up to here is not taken for a
        // failure of the rule under test.
        ASSERT_EQ(p->boxes(), c.start);
        // Scripted only after the preparation, so that the box can come from the one change under
        // test alone.
        if (*c.message)
            t.dialogs.expect(c.message, style::kQuestion, "Warning");
        switch (c.box) {
        case 'r':
            p->changeRead(c.tick);
            break;
        case 'w':
            p->changeWrite(c.tick);
            break;
        case 'o':
            p->changeOverride(c.tick);
            break;
        case 't':
            p->changeTransfers(c.tick);
            break;
        default:
            p->changeOwner(c.tick);
            break;
        }
        EXPECT_EQ(p->boxes(), c.after);
        // Asked within the loop, so a box that did not appear is charged to its own case and not
        // carried into the next.
        t.dialogs.verifyDone();
    }
}

TEST_F(Permissions, SavingAllFourForAUserWithoutARecordChangesNothing) {
    open();
    choose("Alice");
    // Full rights are stored as the absence of a record. Saving the four ticks for a user without
    // one must therefore not even add an empty record.
    const auto before = d.rights().recCount();
    p->save();
    EXPECT_EQ(d.rights().recCount(), before);
    EXPECT_EQ(d.rowOf(*p, "Alice"), row("Alice", "** Full Permissions"));
    EXPECT_FALSE(p->editing());
}

TEST_F(Permissions, UntickingOverrideAddsARecordWithTheOtherThree) {
    open();
    choose("Alice");
    // One right fewer than full can no longer be expressed by a missing record, so save() has to
    // add one that holds the remaining three.
    p->changeOverride(false);
    p->save();
    ASSERT_EQ(d.liveRecords(kAlice), 1);
    d.rights().go(d.liveRecno(kAlice));
    EXPECT_TRUE(d.rights().logical("readflag"));
    EXPECT_TRUE(d.rights().logical("writeflag"));
    EXPECT_TRUE(d.rights().logical("transfers"));
    EXPECT_FALSE(d.rights().logical("override"));
    EXPECT_EQ(d.rowOf(*p, "Alice"), row("Alice", "-r-w-t-"));
}

TEST_F(Permissions, NoRightsAtAllAndBackToFullRecallsTheSameRecord) {
    open();
    choose("Alice");
    // Write has to go first, since neither transfers nor read can be unticked while it is on.
    p->changeWrite(false); // override goes too
    p->changeTransfers(false);
    p->changeRead(false);
    EXPECT_EQ(p->boxes(), (PermissionBoxes{}));
    p->save();
    // No rights at all still needs a live record with empty flags: deleting it would turn the
    // user's rights into full ones.
    ASSERT_EQ(d.liveRecords(kAlice), 1);
    const std::uint32_t recno = d.liveRecno(kAlice);
    EXPECT_EQ(d.rowOf(*p, "Alice"), row("Alice", "No Permissions"));

    // All four again: the record is marked deleted (full rights need none).
    choose("Alice");
    // From nothing, write brings read and transfers, and override then completes the four.
    p->changeWrite(true);
    p->changeOverride(true);
    p->save();
    EXPECT_EQ(d.liveRecords(kAlice), 0);
    EXPECT_EQ(d.rowOf(*p, "Alice"), row("Alice", "** Full Permissions"));

    // Rights again later: the deleted record comes back, no new one.
    const auto count = d.rights().recCount();
    choose("Alice");
    p->changeOverride(false);
    p->save();
    // The total includes records marked deleted. An unchanged total together with the same record
    // number shows that the old record was recalled and not a second one added.
    EXPECT_EQ(d.rights().recCount(), count);
    EXPECT_EQ(d.liveRecno(kAlice), recno);
    EXPECT_EQ(d.rowOf(*p, "Alice"), row("Alice", "-r-w-t-"));
}

TEST_F(Permissions, ChangingAnExistingRecordWritesItsFlags) {
    d.data.right(kAccount, kCarol, true, false, false, false);
    open();
    choose("Carol");
    // Ticking write adds transfers as well, so the read-only record ends as "-r-w-t-" in the same
    // record.
    p->changeWrite(true);
    p->save();
    EXPECT_EQ(d.liveRecords(kCarol), 1);
    EXPECT_EQ(d.rowOf(*p, "Carol"), row("Carol", "-r-w-t-"));
}

TEST_F(Permissions, SupervisorReassignsTheOwner) {
    d.data.right(kAccount, kCarol, true, false, false, false);
    open();
    choose("Carol");
    // Ticking the owner box ticks the other boxes too, and saving then touches two tables: Carol's
    // rights record goes, and the account's usercd becomes hers.
    p->changeOwner(true);
    p->save();
    d.banks().go(d.bankRecno);
    EXPECT_EQ(d.banks().number("usercd"), Decimal::fromInt(kCarol));
    EXPECT_EQ(d.liveRecords(kCarol), 0); // the new owner has full rights
    EXPECT_EQ(p->ownerText(), "Carol");
    EXPECT_EQ(d.rowOf(*p, "Carol"), row("Carol", "-OWN-Full Permissions"));
    // Bob has no rights record, so on losing ownership he falls back to full permissions and not
    // to none.
    EXPECT_EQ(d.rowOf(*p, "Bob"), row("Bob", "** Full Permissions"));
}

TEST_F(Permissions, AnOwnerChangeCutShortIsCompletedByDoingItAgain) {
    d.data.right(kAccount, kCarol, true, false, false, false);
    open();
    choose("Carol");
    // Ticked but deliberately not saved; the next steps make the first of the two writes by hand,
    // and open() then drops this unfinished object.
    p->changeOwner(true);
    // The session ends after the first of the two writes: the rights record
    // is gone, the account's owner is not written yet.
    d.rights().go(d.liveRecno(kCarol));
    d.rights().deleteRecord();
    d.rights().flush();
    open();
    // The state between the writes is a valid one: Bob still owns the account and Carol merely has
    // full rights, so there is no moment without an owner.
    EXPECT_EQ(d.rowOf(*p, "Carol"), row("Carol", "** Full Permissions"));
    EXPECT_EQ(d.rowOf(*p, "Bob"), row("Bob", "-OWN-Full Permissions"));
    choose("Carol");
    p->changeOwner(true);
    // Works although Carol's rights record is already gone, so the save must not depend on finding
    // one to delete.
    p->save();
    EXPECT_EQ(d.rowOf(*p, "Carol"), row("Carol", "-OWN-Full Permissions"));
    EXPECT_EQ(d.liveRecords(kCarol), 0);
}

TEST_F(Permissions, SupervisorCannotTakeOwnershipAway) {
    open();
    choose("Bob");
    // Unticking is accepted without a box; the refusal comes from save(), which is why the box is
    // scripted after this line.
    p->changeOwner(false);
    t.dialogs.expect(kOwnerDenied, style::kQuestion, "Warning");
    p->save();
    d.banks().go(d.bankRecno);
    EXPECT_EQ(d.banks().number("usercd"), Decimal::fromInt(kBob));
    // Bob's other four boxes stay ticked, and the refused save must not turn them into a record
    // either.
    EXPECT_EQ(d.liveRecords(kBob), 0);
    EXPECT_EQ(d.rowOf(*p, "Bob"), row("Bob", "-OWN-Full Permissions"));
}

TEST_F(Permissions, OtherUsersGetNoOwnerBoxAndStillCannotNarrowTheOwner) {
    // Signed in before open(), so that the permissions are filled for Alice and not for the
    // supervisor.
    d.signIn(kAlice);
    open();
    EXPECT_FALSE(p->ownerBoxShown());
    choose("Bob");
    // Here the refusal comes at the tick itself, unlike the owner change, which is refused on
    // saving.
    t.dialogs.expect("Cannot remove READ permission\n\nThe OWNER must be granted READ permission",
                     style::kQuestion, "Warning");
    p->changeRead(false);
    t.dialogs.expect("Cannot remove WRITE permission\n\nThe OWNER must be granted WRITE permission",
                     style::kQuestion, "Warning");
    p->changeWrite(false);
    EXPECT_TRUE(p->boxes().read && p->boxes().write);
    // The owner box cannot be used to re-assign the account either.
    choose("Carol");
    // Hiding the box is not enough, since the method can still be called; the owner in the banks
    // table must stay Bob whatever the boxes say.
    p->changeOwner(true);
    p->save();
    d.banks().go(d.bankRecno);
    EXPECT_EQ(d.banks().number("usercd"), Decimal::fromInt(kBob));
}

// Write right lets a user set the others' rights, not raise his own nor
// narrow the owner's or the supervisor's; the supervisor may change anyone's.
TEST_F(Permissions, OnlyTheSupervisorChangesHisOwnTheOwnersOrTheSupervisorsRights) {
    const char* refusal = "Only the Supervisor can change your own permissions,\n"
                          "or those of the account owner or of the Supervisor";
    d.signIn(kAlice);
    // Alice lacks only override, so ticking it is the one way left for her to raise her own
    // rights.
    d.data.right(kAccount, kAlice, true, true, true, false); // read, write, transfers
    open();
    for (const char* name : {"Alice", "Admin", "Bob"}) {
        choose(name);
        // Alice would give herself override; the others would lose it.
        p->changeOverride(std::string(name) == "Alice");
        t.dialogs.expect(refusal, style::kQuestion, "Warning");
        p->save();
        // A refused save also ends the editing, so the next name is chosen from a fresh start.
        EXPECT_FALSE(p->editing()) << name;
    }
    // Her record still shows the old rights, and the two others got none, so nothing was written
    // before the refusal.
    EXPECT_EQ(d.rowOf(*p, "Alice"), row("Alice", "-r-w-t-"));
    EXPECT_EQ(d.liveRecords(kSupervisor), 0);
    EXPECT_EQ(d.liveRecords(kBob), 0);
    choose("Carol");
    p->changeOverride(false);
    p->save(); // no box: another user's rights
    EXPECT_EQ(d.liveRecords(kCarol), 1);

    d.signIn(kSupervisor);
    // A new object is made after the change of user, because the rules depend on who is signed in.
    open();
    choose("Admin");
    p->changeOverride(false);
    p->save();
    EXPECT_EQ(d.rowOf(*p, "Admin"), row("Admin", "-r-w-t-"));
}

TEST_F(Permissions, WithoutWriteRightEverySaveIsRefused) {
    // Without the right to write a user can still be chosen and the boxes changed; the check is
    // made in save().
    open(false);
    choose("Alice");
    p->changeOverride(false);
    t.dialogs.expect(kSaveDenied, style::kQuestion, "Warning");
    p->save();
    EXPECT_FALSE(p->editing());
    EXPECT_EQ(d.liveRecords(kAlice), 0);
}

TEST_F(Permissions, ARecordAddedByAnotherSessionMeanwhileIsLeftAsItIs) {
    open();
    choose("Alice");
    p->changeOverride(false);
    // Added after Alice was chosen, when she had no record. save() must look again before adding,
    // or there would be two live records for one user and account.
    d.data.right(kAccount, kAlice, true, false, false, false); // the other session's
    t.dialogs.expect("The permissions of this user were changed by another user.\n\n"
                     "Your change has not been saved; the list shows the stored permissions.",
                     style::kExclamation, "Warning");
    p->save();
    EXPECT_EQ(d.liveRecords(kAlice), 1);
    // The list is read again after the refusal, so it shows the other session's rights and not the
    // ones that were asked for.
    EXPECT_EQ(d.rowOf(*p, "Alice"), row("Alice", "-r-"));
}

TEST_F(Permissions, ATableLockedByAnotherSessionWritesNothing) {
    d.data.right(kAccount, kCarol, true, false, false, false);
    // The second handle below opens the file itself, so the new record has to be written out
    // before it can be locked there.
    d.rights().flush();
    // A separate handle on the same file plays the other session; its lock stands in the way of
    // the fixture's own handle.
    auto other = tablestore::openTable(t.dataFolder() + "wsecuser.dbf");
    ASSERT_TRUE(other->lockRecord(d.liveRecno(kCarol)));
    open();
    choose("Carol");
    p->changeWrite(true);
    t.dialogs.expect(runtime::recordInUseText(), style::kExclamation, "Warning");
    p->save();
    // Checks that the box has come up before the same save is tried again without one.
    t.dialogs.verifyDone();
    d.rights().go(d.liveRecno(kCarol));
    EXPECT_FALSE(d.rights().logical("writeflag"));
    EXPECT_EQ(d.rowOf(*p, "Carol"), row("Carol", "-r-"));
    // The refused save ended the editing, so Carol has to be chosen again and the tick repeated;
    // nothing is kept for a retry.
    other->unlockAll();
    // Once the other session lets go, the same save goes through.
    choose("Carol");
    p->changeWrite(true);
    p->save();
    EXPECT_EQ(d.rowOf(*p, "Carol"), row("Carol", "-r-w-t-"));
}

TEST_F(Permissions, AnOwnerChangeWithTheAccountLockedWritesNeitherRecord) {
    d.data.right(kAccount, kCarol, true, false, false, false);
    d.banks().flush();
    d.rights().flush();
    auto other = tablestore::openTable(t.dataFolder() + "banks.dbf");
    // Only the account is locked, while Carol's rights record is free to write.
    ASSERT_TRUE(other->lockRecord(d.bankRecno));
    open();
    choose("Carol");
    p->changeOwner(true);
    t.dialogs.expect(runtime::recordInUseText(), style::kExclamation, "Warning");
    p->save();
    d.banks().go(d.bankRecno);
    EXPECT_EQ(d.banks().number("usercd"), Decimal::fromInt(kBob));
    // Deleting the rights record is the first of the two writes. It survives here, so the
    // account's lock must be had before anything is written; otherwise Carol would lose her record
    // without becoming the owner.
    EXPECT_EQ(d.liveRecords(kCarol), 1);
}

// Eight sessions in eight processes give the same user rights on the same
// account at the same moment: one record comes of it, never two, and no
// session fails.
TEST_F(Permissions, EightSessionsAddingTheSameUsersRightsMakeOneRecord) {
    // The children open these tables from disk, so what this session has written must be there
    // before they start.
    d.banks().flush();
    d.rights().flush();
    d.data.table("wsecfile").flush();
    // Every session has its list filled and its user chosen before any of
    // them saves: `ready` tells the parent, `go` lets them all save.
    int go[2], ready[2];
    ASSERT_EQ(::pipe(go), 0);
    ASSERT_EQ(::pipe(ready), 0);
    constexpr int kWriters = 8;
    std::vector<pid_t> children;
    for (int i = 0; i < kWriters; ++i) {
        const pid_t pid = testing::spawn([&] {
            ::close(go[1]);
            ::close(ready[0]);
            // The child closes the pipe ends it does not use, then works with one byte each way:
            // it sends "r" when it is ready and waits for a "g".
            char c = 0;
            // The exit code carries the result to the parent: 0 written, 1 left to the other, 2
            // lock refused. The rest are failures: 3 an unknown box, 4 an exception, 5 the pipes,
            // 6 Alice not chosen.
            int code = 3;
            try {
                // Each child has a session of its own with its own table handles on the shared
                // files, so the locks are contested as between real users.
                TestSession other;
                for (const char* name : {"banks", "wsecfile", "wsecuser"})
                    other.session.tables.open(t.dataFolder() + name, name);
                other.session.vars.set("pwon", Value(true));
                other.session.vars.set("dbusercd", Value(kSupervisor));
                other.session.vars.set("bankno", Value(kAccount));
                other.session.tables.table("banks").go(d.bankRecno);
                // Which child gets a box depends on the timing, so any box is accepted and the
                // text is looked at afterwards.
                other.dialogs.expectAny();
                AccountPermissions p(other.session, true);
                p.fill();
                if (!p.choose(d.rowNumber(p, "Alice")))
                    ::_exit(6);
                p.changeOverride(false);
                // The read blocks until the parent lets go. By then the list is filled and Alice
                // stands without a record in this session, which is the stale view that save()
                // must see through.
                if (::write(ready[1], "r", 1) != 1 || ::read(go[0], &c, 1) != 1)
                    ::_exit(5);
                p.save();
                const auto& shown = other.dialogs.shown();
                // No box means that this child wrote the record. Both refusals contain "changed by
                // another user", so the full text decides between a busy lock and a record that
                // was already there.
                if (shown.empty())
                    code = 0;
                else if (shown[0].text.find("changed by another user") != std::string::npos)
                    code = shown[0].text == runtime::recordInUseText() ? 2 : 1;
                ::_exit(code); // before the double checks its script
            } catch (...) {
                code = 4;
            }
            ::_exit(code);
        });
        ASSERT_GE(pid, 0);
        children.push_back(pid);
    }
    ::close(go[0]);
    ::close(ready[1]);
    // One byte arrives from each child, so after eight reads they have all chosen Alice and are
    // waiting at their read.
    for (int i = 0; i < kWriters; ++i) {
        char c = 0;
        ASSERT_EQ(::read(ready[0], &c, 1), 1);
    }
    ::close(ready[0]);
    // Eight bytes for eight children: each takes one, so a single write releases them together.
    const std::string all(kWriters, 'g');
    ASSERT_EQ(::write(go[1], all.data(), all.size()), static_cast<ssize_t>(all.size()));
    ::close(go[1]);
    int outcomes[3] = {0, 0, 0}; // written, left to the other, lock refused
    for (pid_t pid : children) {
        const int status = testing::waitFor(pid);
        // Codes above 2 are failures, and they would also lie outside the three counters.
        ASSERT_LE(status, 2) << "a session failed: " << status;
        ++outcomes[status];
    }
    // The first to take the table lock adds the record; the others find it
    // and leave it (or, had the lock been held too long, are refused).
    EXPECT_EQ(outcomes[0], 1);
    // How the other seven divide between the two refusals depends on timing, so only their sum is
    // fixed.
    EXPECT_EQ(outcomes[1] + outcomes[2], kWriters - 1);
    RecordProperty("written", outcomes[0]);
    RecordProperty("leftToOther", outcomes[1]);
    RecordProperty("refused", outcomes[2]);
    // Closed and opened again so that the parent reads the table as the children left it.
    t.session.tables.close("wsecuser");
    t.session.tables.open(t.dataFolder() + "wsecuser", "wsecuser");
    EXPECT_EQ(d.liveRecords(kAlice), 1);
    d.rights().go(d.liveRecno(kAlice));
    // The surviving record must be a complete one: write was left ticked in each child, and only
    // override was taken away.
    EXPECT_TRUE(d.rights().logical("writeflag"));
    EXPECT_FALSE(d.rights().logical("override"));
}

TEST(RecordInUse, TextOfTheBox) {
    // The other tests compare the box with recordInUseText() itself and would accept any wording;
    // the text is pinned down here alone.
    EXPECT_EQ(runtime::recordInUseText(), "This record is being changed by another user.\n\n"
                                          "Nothing has been saved. Please try again in a moment.");
}

} // namespace
} // namespace cofferly::testing
