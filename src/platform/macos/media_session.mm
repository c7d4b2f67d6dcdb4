#include "platform/media_session.hpp"

#import <AppKit/AppKit.h>
#import <MediaPlayer/MediaPlayer.h>
#include <sys/stat.h>

// The Mac's media keys and Now Playing through the remote command centre, the menu-bar status
// item, and the orange dot on the Dock icon while music plays. Every handler only posts.

@interface VantorMenuBarTarget : NSObject
@property(nonatomic, assign) vantor::RemoteCommands* commands;
- (void)onClick:(id)sender;
@end

@implementation VantorMenuBarTarget
- (void)onClick:(id)sender {
    (void)sender;
    NSEvent* event = [NSApp currentEvent];
    const bool secondary =
        event != nil && (event.type == NSEventTypeRightMouseDown || event.type == NSEventTypeRightMouseUp ||
                         (event.modifierFlags & NSEventModifierFlagControl) != 0);
    self.commands->post(vantor::status_click_command(
        secondary ? vantor::StatusClick::Secondary : vantor::StatusClick::Primary, false));
}
@end

namespace vantor {
namespace {

NSString* ns(const std::string& text) {
    return [NSString stringWithUTF8String:text.c_str()] ?: @"";
}

/// The icon with the dot, drawn for the appearance in use.
NSImage* badged_icon(NSImage* icon) {
    return [NSImage imageWithSize:NSMakeSize(1024, 1024)
                          flipped:NO
                   drawingHandler:^BOOL(NSRect rect) {
                     [icon drawInRect:rect];
                     const CGFloat w = rect.size.width;
                     const CGFloat h = rect.size.height;
                     const CGFloat d = w * 15.0 / 256.0;
                     [[NSColor colorWithSRGBRed:1.0 green:90.0 / 255.0 blue:31.0 / 255.0 alpha:1.0] setFill];
                     [[NSBezierPath bezierPathWithOvalInRect:NSMakeRect(w * 0.6806640625 - d / 2,
                                                                        h * 0.6640625 - d / 2, d, d)] fill];
                     return YES;
                   }];
}

class MacMediaSession final : public MediaSession {
  public:
    ~MacMediaSession() override {
        for (const auto& [command, token] : targets_) [command removeTarget:token];
        remove_status_item();
        if (badged_) [NSApp setApplicationIconImage:nil];
        [[MPNowPlayingInfoCenter defaultCenter] setNowPlayingInfo:nil];
    }

    void attach(RemoteCommands& commands) override {
        commands_ = &commands;
        MPRemoteCommandCenter* centre = [MPRemoteCommandCenter sharedCommandCenter];
        const auto add = [&](MPRemoteCommand* command, RemoteCommand::Kind kind) {
            command.enabled = YES;
            RemoteCommands* channel = commands_;
            id token = [command addTargetWithHandler:^MPRemoteCommandHandlerStatus(MPRemoteCommandEvent*) {
              channel->post({kind, 0});
              return MPRemoteCommandHandlerStatusSuccess;
            }];
            targets_.emplace_back(command, token);
        };
        using Kind = RemoteCommand::Kind;
        add(centre.playCommand, Kind::Play);
        add(centre.pauseCommand, Kind::Pause);
        add(centre.togglePlayPauseCommand, Kind::TogglePlayPause);
        add(centre.nextTrackCommand, Kind::NextTrack);
        add(centre.previousTrackCommand, Kind::PreviousTrack);
        MPRemoteCommand* position = centre.changePlaybackPositionCommand;
        position.enabled = YES;
        RemoteCommands* channel = commands_;
        id token = [position addTargetWithHandler:^MPRemoteCommandHandlerStatus(MPRemoteCommandEvent* event) {
          if (![event isKindOfClass:[MPChangePlaybackPositionCommandEvent class]])
              return MPRemoteCommandHandlerStatusCommandFailed;
          channel->post({Kind::Seek, static_cast<MPChangePlaybackPositionCommandEvent*>(event).positionTime});
          return MPRemoteCommandHandlerStatusSuccess;
        }];
        targets_.emplace_back(position, token);
        app_icon_ = [NSApp applicationIconImage];
    }

    void publish(const std::optional<NowPlayingInfo>& info) override {
        update_badge(icon_badge_wanted(info));
        set_status_title(info);
        MPNowPlayingInfoCenter* centre = [MPNowPlayingInfoCenter defaultCenter];
        if (!info) {
            [centre setNowPlayingInfo:nil];
            centre.playbackState = MPNowPlayingPlaybackStateStopped;
            art_path_.reset();
            artwork_ = nil;
            return;
        }
        const PublishedTimes times = published_times(*info);
        NSMutableDictionary* entry = [NSMutableDictionary dictionary];
        entry[MPMediaItemPropertyTitle] = ns(info->title);
        entry[MPMediaItemPropertyArtist] = ns(info->artist);
        entry[MPMediaItemPropertyAlbumTitle] = ns(info->album);
        entry[MPMediaItemPropertyPlaybackDuration] = @(times.duration_secs);
        entry[MPNowPlayingInfoPropertyElapsedPlaybackTime] = @(times.elapsed_secs);
        entry[MPNowPlayingInfoPropertyPlaybackRate] = @(published_rate(*info));
        update_artwork(info->art_path);
        if (artwork_ != nil) entry[MPMediaItemPropertyArtwork] = artwork_;
        [centre setNowPlayingInfo:entry];
        centre.playbackState =
            info->playing ? MPNowPlayingPlaybackStatePlaying : MPNowPlayingPlaybackStatePaused;
    }

    void set_status_item_enabled(bool enabled) override {
        if (!enabled) return remove_status_item();
        if (status_item_ != nil || commands_ == nullptr || ![NSThread isMainThread]) return;
        status_item_ = [[NSStatusBar systemStatusBar] statusItemWithLength:NSVariableStatusItemLength];
        NSStatusBarButton* button = status_item_.button;
        if (button == nil) return remove_status_item();
        button.font = [NSFont menuBarFontOfSize:12.5];
        button.lineBreakMode = NSLineBreakByTruncatingTail;
        [button sendActionOn:NSEventMaskLeftMouseUp | NSEventMaskRightMouseUp];
        target_ = [[VantorMenuBarTarget alloc] init];
        target_.commands = commands_;
        button.target = target_;
        button.action = @selector(onClick:);
        // The middle button: pressed and released on the item stars the playing track.
        RemoteCommands* channel = commands_;
        __block bool pressed = false;
        __weak NSStatusBarButton* weak_button = button;
        monitor_ = [NSEvent
            addLocalMonitorForEventsMatchingMask:NSEventMaskOtherMouseDown | NSEventMaskOtherMouseUp
                                         handler:^NSEvent*(NSEvent* event) {
                                           NSStatusBarButton* on = weak_button;
                                           if (event.buttonNumber != 2 || on == nil) return event;
                                           const bool inside =
                                               event.window != nil && event.window == on.window &&
                                               NSPointInRect([on convertPoint:event.locationInWindow
                                                                     fromView:nil],
                                                             on.bounds);
                                           if (event.type == NSEventTypeOtherMouseUp) {
                                               if (!pressed) return event;
                                               pressed = false;
                                               [on highlight:NO];
                                               if (inside)
                                                   channel->post({RemoteCommand::Kind::StarPlayingTrack, 0});
                                               return nil;
                                           }
                                           if (event.type == NSEventTypeOtherMouseDown && inside) {
                                               pressed = true;
                                               [on highlight:YES];
                                               return nil;
                                           }
                                           return event;
                                         }];
        title_.reset();
        set_status_title(last_info_);
    }

  private:
    void set_status_title(const std::optional<NowPlayingInfo>& info) {
        last_info_ = info;
        if (status_item_ == nil) return;
        std::string title = status_item_title(info);
        if (title_ == title) return;
        status_item_.button.title = ns(title);
        title_ = std::move(title);
    }

    void remove_status_item() {
        if (monitor_ != nil) [NSEvent removeMonitor:monitor_];
        monitor_ = nil;
        if (status_item_ != nil) [[NSStatusBar systemStatusBar] removeStatusItem:status_item_];
        status_item_ = nil;
        target_ = nil;
        title_.reset();
    }

    void update_badge(bool wanted) {
        if (app_icon_ == nil) return;
        NSString* appearance = NSApp.effectiveAppearance.name;
        if (!wanted) {
            if (badged_) [NSApp setApplicationIconImage:nil];
            badged_ = false;
            badge_appearance_ = nil;
            return;
        }
        if (badged_ && [badge_appearance_ isEqual:appearance]) return;
        [NSApp.effectiveAppearance performAsCurrentDrawingAppearance:^{
          [NSApp setApplicationIconImage:badged_icon(app_icon_)];
        }];
        badged_ = true;
        badge_appearance_ = appearance;
    }

    /// The cover is read again only when its file is another or has changed.
    void update_artwork(const std::optional<std::string>& path) {
        if (!path) {
            art_path_.reset();
            artwork_ = nil;
            return;
        }
        struct stat status {};
        const bool known = ::stat(path->c_str(), &status) == 0;
        const auto changed_at =
            known ? std::optional(status.st_mtimespec.tv_sec * 1'000'000'000LL + status.st_mtimespec.tv_nsec)
                  : std::nullopt;
        if (art_path_ == path && (!changed_at || changed_at == art_time_)) return;
        art_path_ = path;
        art_time_ = changed_at;
        NSImage* image = [[NSImage alloc] initWithContentsOfFile:ns(*path)];
        if (image == nil) {
            artwork_ = nil;
            return;
        }
        const NSSize size =
            NSMakeSize(std::max<CGFloat>(image.size.width, 1), std::max<CGFloat>(image.size.height, 1));
        artwork_ = [[MPMediaItemArtwork alloc] initWithBoundsSize:size
                                                   requestHandler:^NSImage*(CGSize) {
                                                     return image;
                                                   }];
    }

    RemoteCommands* commands_ = nullptr;
    std::vector<std::pair<MPRemoteCommand*, id>> targets_;
    NSImage* app_icon_ = nil;
    bool badged_ = false;
    NSString* badge_appearance_ = nil;
    NSStatusItem* status_item_ = nil;
    VantorMenuBarTarget* target_ = nil;
    id monitor_ = nil;
    std::optional<std::string> title_;
    std::optional<NowPlayingInfo> last_info_;
    std::optional<std::string> art_path_;
    std::optional<long long> art_time_;
    MPMediaItemArtwork* artwork_ = nil;
};

}  // namespace

std::unique_ptr<MediaSession> system_media_session() {
    return std::make_unique<MacMediaSession>();
}

}  // namespace vantor
